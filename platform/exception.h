// exception.h - the component library's exception class.
//
// Runtime failures inside the layer (a bitmap that cannot be created, say)
// are thrown as Exception. One that leaves an event handler goes to the
// exception hook and the program goes on (see exception_hook.h).
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// Pixel memory or another platform resource could not be had.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

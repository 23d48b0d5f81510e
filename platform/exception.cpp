// Exception is header-only; this unit keeps the library's source list whole.
#include "platform/exception.h"

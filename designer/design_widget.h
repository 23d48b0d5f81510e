// design_widget.h - the widget Designer places on a form for TXImage3.
#pragma once

#include "platform/registration.h"

class QWidget;

// The class name Designer knows the widget by; the widget's Qt class bears
// the same name, as Designer checks.
inline constexpr const char* kDesignClassName = "TXImage3";

// A widget of Qt class kDesignClassName holding a live component of
// componentClass (a TControl), whose picture widget covers it at every size.
// The widget owns the component; it shows black wherever the component draws
// nothing.
QWidget* CreateDesignWidget(const TComponentClass& componentClass, QWidget* parent);

#pragma once

// The sixteen port controls of the I/O pages in two rows as the ports are numbered on the
// board's connector: ports 7 to 0 from left to right on top, 15 to 8 below, each with its
// number under it. make(k) creates the control of port k.

#include <functional>

class QGridLayout;
class QWidget;

QGridLayout* gf_PortGridLayout(const std::function<QWidget*(int port)>& make);

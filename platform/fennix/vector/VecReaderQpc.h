#pragma once

// Our point cloud: one point "x y" (millimetres) per line; empty lines and lines starting with
// '#' are passed over, any other line makes the file damaged.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderQpc
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};

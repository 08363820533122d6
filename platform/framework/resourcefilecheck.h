#pragma once

#include <QByteArray>

// Checks a binary resource file (the format Qt's resource compiler writes with --binary)
// before it is handed to Qt: Qt's reader trusts every offset in the file, so a damaged or
// hostile file beside the program would crash it at start-up. Every node reachable from the
// root, every name and every data block must lie inside the file, and the tree must lead
// only forwards (no loops).
class ResourceFileCheck
{
public:
    static bool IsWellFormed(const QByteArray &rcc);
};

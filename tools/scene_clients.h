#pragma once

#include <QString>
#include <QStringList>

// Paints the eight visitor pictures into <out>/clients/c0.png … c7.png (look key: 2 ×
// variant, plus 1 for a woman) and adds their paths, relative to out, to files.
bool paintClients(const QString &out, QStringList &files);

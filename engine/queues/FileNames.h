#pragma once

#include "common/wire/StripCopyNumber.h"

#include <QString>
#include <QStringList>

namespace quellmark::kestrova {

// The name rules of the queues: copy numbers that keep names unique in a directory, and
// the product stem that tells two files of the same product.
namespace FileNames {

// The text before the first period, or the whole name without one.
QString FileNameStem(const QString &name);

// True for a name that ends in a copy number: two or more periods and only decimal
// digits after the last.
bool hasCopyNumber(const QString &name);

// name + "." + k. The result always fits the file system's name length: a name too long
// for its suffix is cut before it.
QString withCopyNumber(const QString &name, int k);

// The name itself, or the first of StripCopyNumber(name) + ".1", ".2" ... that names
// nothing in directory (ending in "/") and is none of taken. The result fits the file
// system's name length.
QString freeName(const QString &directory, const QString &name, const QStringList &taken = {});

} // namespace FileNames

} // namespace quellmark::kestrova

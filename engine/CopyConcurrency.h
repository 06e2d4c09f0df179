#pragma once

#include "engine/platform/StorageKind.h"

#include <QString>
#include <QtGlobal>

// How a task copies its files: how many at once, and from which size a file is copied alone.
struct TCopyConcurrency
{
    int threads = 1;
    // Files of at least this many bytes are copied while no other copy runs; -1: none is.
    qint64 aloneFromBytes = -1;
};

// What suits the storage of both trees and a machine with this many processors (see the .cpp).
TCopyConcurrency CopyConcurrencyFor(const platform::StorageKind& source, const platform::StorageKind& destination,
                                    int processors);

// The same for a task's two base directories and the processors this process may run on.
TCopyConcurrency ChooseCopyConcurrency(const QString& sourceBase, const QString& destinationBase);

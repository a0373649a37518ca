#pragma once
// This process's memory as the report benchmarks show it, in MB.
#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/resource.h>

namespace nemra::bench {

// Resident now (/proc/self/statm; 0 where it cannot be read).
inline double rssMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1048576.0 : 0;
}

// The largest resident size so far.
inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace nemra::bench

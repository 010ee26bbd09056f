#pragma once

#include <QFile>
#include <QStringList>
#include <QtEndian>

namespace vintrel::testing {

// The types of the boxes at the top level of the MP4 file at `path`, in order: a whole movie
// has one 'moov' and its 'mdat'; one written in fragments has a 'moof' for each fragment.
inline QStringList topLevelBoxes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList types;
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        quint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
        if (size == 1 && at + 16 <= bytes.size())
            size = qFromBigEndian<quint64>(bytes.constData() + at + 8);
        types << QString::fromLatin1(bytes.mid(at + 4, 4));
        if (size < 8)
            break;
        at += qint64(size);
    }
    return types;
}

} // namespace vintrel::testing

// Values written through the preference store: whatever it accepts is read back exactly from the
// file it writes. The input is a list of keys and values of every stored type, texts given as
// raw UTF-16 (lone surrogates included) and lists nested at any depth.
#include "Foundation/PreferenceStore.h"
#include "PreferenceFiles.h"

#include <QHash>

#include <cstring>

using namespace vintrel;

namespace {

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_at++]; }
    template <typename T> T raw()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), m_size - std::min(m_at, m_size));
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }
    QString text()
    {
        QString units(byte() % 16, Qt::Uninitialized);
        for (QChar &unit : units)
            unit = QChar(raw<char16_t>());
        return units;
    }
    QByteArray bytes()
    {
        QByteArray bytes(byte() % 16, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(byte());
        return bytes;
    }
    QVariant value(int depth = 0)
    {
        switch (byte() % 7) {
        case 0:
            return bool(byte() & 1);
        case 1:
            return QVariant::fromValue(raw<qint64>());
        case 2:
            return raw<double>();
        case 3:
            return text();
        case 4:
            return bytes();
        case 5: {
            QStringList texts;
            for (int n = byte() % 4; n > 0; --n)
                texts.append(text());
            return texts;
        }
        default: {
            // A list of one more list runs deep in few bytes.
            QVariantList list;
            if (depth < 64)
                for (int n = byte() % 3; n > 0; --n)
                    list.append(value(depth + 1));
            return list;
        }
        }
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace

// The store announces changes through Qt's event loop, which needs an application.
VINTREL_FUZZ_INSIDE_QT()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::resetPreferences(nullptr);
    QHash<QString, QVariant> stored;
    {
        PreferenceStore store(fuzz::preferencesPath());
        Input input(data, size);
        for (int writes = 0; writes < 16 && !input.atEnd(); ++writes) {
            const QString key = input.text();
            const QVariant value = input.value();
            if (store.setObject(key, value))
                stored.insert(key, store.object(key));
        }
        store.flush();
    }
    PreferenceStore reloaded(fuzz::preferencesPath());
    FUZZ_CHECK(fuzz::corruptCopies().isEmpty());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        FUZZ_CHECK(reloaded.object(it.key()) == it.value());
    return 0;
}

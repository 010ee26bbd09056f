// The preferences file as found on disk: what cannot be read in full is kept aside as a copy
// before anything is lost, and what was read is written and read back unchanged.
#include "Foundation/Json.h"
#include "Foundation/PreferenceStore.h"
#include "PreferenceFiles.h"

#include <utility>
#include <vector>

using namespace vintrel;

// The store announces changes through Qt's event loop, which needs an application.
VINTREL_FUZZ_INSIDE_QT()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray content = fuzz::bytesOf(data, size);
    fuzz::resetPreferences(&content);

    // The keys of a well-formed file, each of which a complete load must hold.
    const auto document = json::parse(content);
    bool wellFormed = document.ok() && document.value().is_object();
    std::vector<QString> keys;
    if (wellFormed)
        for (const auto &[key, entry] : document.value().items())
            keys.push_back(json::toQString(key));

    std::vector<std::pair<QString, QVariant>> loaded;
    {
        PreferenceStore store(fuzz::preferencesPath());
        bool complete = wellFormed;
        for (const QString &key : keys) {
            const QVariant value = store.object(key);
            complete = complete && value.isValid();
            if (value.isValid())
                loaded.emplace_back(key, value);
        }
        FUZZ_CHECK(complete || !fuzz::corruptCopies().isEmpty());
        // Any change writes the whole store.
        store.remove(QStringLiteral("fuzz: a key no file holds"));
        store.flush();
    }
    for (const QString &copy : fuzz::corruptCopies())
        QFile::remove(fuzz::scratchFolder().filePath(copy));

    PreferenceStore reloaded(fuzz::preferencesPath());
    FUZZ_CHECK(fuzz::corruptCopies().isEmpty());
    for (const auto &[key, value] : loaded)
        FUZZ_CHECK(reloaded.object(key) == value);
    return 0;
}

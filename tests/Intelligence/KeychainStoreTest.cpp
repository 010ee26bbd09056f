/*
 * Checks KeychainStore's writes, reads, deletes and error messages against FakeSecretStore, which
 * the fixture installs for each test. The fake keeps items keyed by a service and account pair,
 * logs each call as its operation word and that pair, and can refuse one named operation with a
 * set status. The tests read that log and those items to pin the order of calls a write makes and
 * what each failure reports.
 */
#include "Intelligence/Recognition/KeychainStore.h"

#include "support/FakeSecretStore.h"
#include "support/ScopedShared.h"

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FakeSecretStore;

namespace {

// ScopedShared exposes the fake as the SecretStore that KeychainStore uses, while the test can
// still reach the fake's items, calls and refusal fields.
class KeychainStoreTest : public ::testing::Test {
protected:
    vintrel::testing::ScopedShared<SecretStore, FakeSecretStore> m_store;
};

} // namespace

TEST_F(KeychainStoreTest, WritesUpdateTheOneItemAndEmptyValuesDeleteIt)
{
    EXPECT_FALSE(KeychainStore::string("cloud"));
    ASSERT_TRUE(KeychainStore::set(QString::fromUtf8("sëcret 🔑"), "cloud").ok());
    EXPECT_EQ(KeychainStore::string("cloud"), QString::fromUtf8("sëcret 🔑"));
    ASSERT_TRUE(KeychainStore::set(QString("second"), "cloud").ok());
    EXPECT_EQ(KeychainStore::string("cloud"), "second");
    EXPECT_EQ(m_store->items.size(), 1u);
    // The log shows each write trying update first and adding only when the update finds no item,
    // and each read doing one find; the single stored item confirms that the second write replaced
    // the first.
    EXPECT_EQ(m_store->calls,
              (QStringList{"find app.pelto.capture/cloud", "update app.pelto.capture/cloud",
                           "add app.pelto.capture/cloud", "find app.pelto.capture/cloud",
                           "update app.pelto.capture/cloud", "find app.pelto.capture/cloud"}));

    // Both an empty string and an absent value delete the item, and deleting again when nothing is
    // left still succeeds.
    for (const std::optional<QString> &nothing :
         {std::optional<QString>(""), std::optional<QString>()}) {
        ASSERT_TRUE(KeychainStore::set(QString("x"), "cloud").ok());
        ASSERT_TRUE(KeychainStore::set(nothing, "cloud").ok());
        EXPECT_FALSE(KeychainStore::string("cloud"));
        // Again, with nothing left to delete.
        EXPECT_TRUE(KeychainStore::set(nothing, "cloud").ok());
    }
    // Deleting a key that was never written is also success, not an error.
    EXPECT_TRUE(KeychainStore::delete_("never-written").ok());
}

TEST_F(KeychainStoreTest, RefusalsNameTheOperationAndTheKeyringsWords)
{
    // Each row names the operation the fake refuses, the detail it reports, the call that reaches
    // it and the expected message: the verb follows the refused operation, and an empty detail
    // gives way to the numeric status.
    const struct {
        const char *refused;
        QString detail;
        std::function<Result<Done, KeychainStoreError>()> call;
        QString message;
    } cases[] = {
        {"update", "The collection is locked", [] { return KeychainStore::set(QString("v"), "a"); },
         "Keyring update failed: The collection is locked."},
        {"add", "Cannot create an item in a locked collection.",
         [] { return KeychainStore::set(QString("v"), "new"); },
         "Keyring save failed: Cannot create an item in a locked collection.."},
        {"remove", "", [] { return KeychainStore::delete_("a"); },
         "Keyring delete failed: error code -7."},
        {"remove", "No such secret collection", [] { return KeychainStore::set(QString(), "a"); },
         "Keyring delete failed: No such secret collection."},
    };
    // Seeding key a makes writes to it go through update, while key new has no item, so its write
    // gets past update and reaches the refused add.
    m_store->items[{"app.pelto.capture", "a"}] = "old";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refused);
        m_store->refused = c.refused;
        m_store->refusal = {SecretStatus::Kind::failed, -7, c.detail};
        const auto result = c.call();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, KeychainStoreError::Kind::unexpectedStatus);
        EXPECT_EQ(result.error().status, -7);
        EXPECT_EQ(result.error().message(), c.message);
    }
    // A refused update is not followed by an add.
    m_store->refused = "update";
    m_store->calls.clear();
    EXPECT_FALSE(KeychainStore::set(QString("v"), "a").ok());
    EXPECT_FALSE(m_store->calls.join(' ').contains("add"));
    EXPECT_EQ(m_store->items[std::make_pair(QString("app.pelto.capture"), QString("a"))], "old");
}

TEST_F(KeychainStoreTest, OnlyExactUtf8GoesInOrComesOut)
{
    // A lone high surrogate has no exact UTF-8 form, so the write fails as invalidValue before the
    // fake receives any item.
    const QString loneSurrogate = QString("key") + QChar(0xD800);
    const auto refused = KeychainStore::set(loneSurrogate, "a");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, KeychainStoreError::Kind::invalidValue);
    EXPECT_EQ(refused.error().message(), "The API key could not be encoded for secure storage.");
    EXPECT_TRUE(m_store->items.empty());

    // Bytes that are not valid UTF-8 read as nothing rather than as replacement characters.
    m_store->items[{"app.pelto.capture", "bad"}] = QByteArray("\xff\xfe", 2);
    EXPECT_FALSE(KeychainStore::string("bad"));
    m_store->items[{"app.pelto.capture", "bom"}] = QByteArray("\xef\xbb\xbfk", 4);
    // A leading UTF-8 byte-order mark is kept as U+FEFF instead of being dropped.
    EXPECT_EQ(KeychainStore::string("bom"), QString(QChar(0xFEFF)) + "k");
    // A refused find reads as nothing, not as an error.
    m_store->refused = "find";
    EXPECT_FALSE(KeychainStore::string("bom"));
}

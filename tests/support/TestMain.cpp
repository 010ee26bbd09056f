#include <QApplication>
#include <gtest/gtest.h>

// Listing tests must work without any display, so the application is created only to run them.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vintrel"));
    return RUN_ALL_TESTS();
}

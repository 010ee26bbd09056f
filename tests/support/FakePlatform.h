#pragma once

#include "Platform/Clipboard.h"
#include "Platform/FolderDialog.h"
#include "Platform/OpenDialog.h"
#include "Platform/SaveDialog.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vintrel::testing {

// A clipboard that records what it was given and can refuse the write.
class FakeClipboard : public Clipboard {
public:
    bool setPng(const QByteArray &png) override
    {
        if (!accepts)
            return false;
        contents = png;
        text.clear();
        ++writes;
        return true;
    }
    bool setText(const QString &value) override
    {
        if (!accepts || value.isEmpty())
            return false;
        contents.clear();
        text = value;
        ++writes;
        return true;
    }
    std::optional<QByteArray> imageData(const QStringList &types, qint64 maxBytes) const override
    {
        ++imageReads;
        if (!offered || !types.contains(offeredType) || offered->size() > maxBytes)
            return std::nullopt;
        return offered;
    }
    QImage image() const override { return held; }
    bool accepts = true;
    // What another program put on the clipboard for imageData(), and under which type.
    std::optional<QByteArray> offered;
    QString offeredType = QStringLiteral("image/png");
    mutable int imageReads = 0;
    QByteArray contents;
    QString text;
    // What image() answers: an image another application put on the clipboard.
    QImage held;
    int writes = 0;
};

// A save dialog that answers with a fixed path, or dismisses when there is none.
class FakeSaveDialog : public SaveDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::optional<QString> answer;
    std::vector<Request> requests;
};

// A folder dialog that answers with a fixed folder, or dismisses when there is none.
class FakeFolderDialog : public FolderDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::optional<QString> answer;
    std::vector<Request> requests;
};

// An open dialog that answers with a fixed file, or dismisses when there is none.
class FakeOpenDialog : public OpenDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::optional<QString> answer;
    std::vector<Request> requests;
};

} // namespace vintrel::testing

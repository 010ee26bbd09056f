#pragma once

#include "Platform/Apertium.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel::testing {

// Apertium without a child process: lists the modes a test gives it, records every batch and
// answers as the test says: at once (from the event loop) through `answer`, or later through
// `reply`. By default a batch comes back with each line upper-cased and "[mode]" before it.
class FakeApertium final : public Apertium {
public:
    struct Batch {
        QString mode;
        QStringList lines;
        bool ended = false; // its run was destroyed before it answered
    };
    using Answer = std::function<std::optional<Result<QStringList, ApertiumError>>(const Batch &)>;

    QStringList modes() const override { return installed; }

    std::unique_ptr<Run> translate(const QString &mode, const QStringList &lines,
                                   Handler done) override
    {
        m_batches->push_back({mode, lines});
        auto run = std::make_unique<FakeRun>(m_batches, m_batches->size() - 1, std::move(done));
        if (auto result = answer(m_batches->back())) {
            QTimer::singleShot(0, run.get(),
                               [run = run.get(), result = *result] { run->answer(result); });
        } else {
            m_waiting.push_back(run.get());
        }
        return run;
    }

    // Answers the oldest batch still waiting; false when none waits.
    bool reply(Result<QStringList, ApertiumError> result)
    {
        while (!m_waiting.empty()) {
            QPointer<FakeRun> run = m_waiting.front();
            m_waiting.erase(m_waiting.begin());
            if (run) {
                run->answer(std::move(result));
                return true;
            }
        }
        return false;
    }

    QStringList installed{QStringLiteral("eng-spa"), QStringLiteral("spa-eng")};
    Answer answer = [](const Batch &batch) -> std::optional<Result<QStringList, ApertiumError>> {
        QStringList out;
        for (const QString &line : batch.lines)
            out.append(QLatin1Char('[') + batch.mode + QLatin1Char(']') + line.toUpper());
        return Result<QStringList, ApertiumError>(out);
    };
    const std::vector<Batch> &batches() const { return *m_batches; }

private:
    class FakeRun final : public QObject, public Run {
    public:
        FakeRun(std::shared_ptr<std::vector<Batch>> batches, std::size_t index, Handler done)
            : m_batches(std::move(batches)), m_index(index), m_done(std::move(done))
        {
        }
        ~FakeRun() override
        {
            if (m_done)
                (*m_batches)[m_index].ended = true;
        }
        void answer(Result<QStringList, ApertiumError> result)
        {
            if (Handler done = std::exchange(m_done, nullptr))
                done(std::move(result));
        }

    private:
        std::shared_ptr<std::vector<Batch>> m_batches;
        std::size_t m_index;
        Handler m_done;
    };

    std::shared_ptr<std::vector<Batch>> m_batches = std::make_shared<std::vector<Batch>>();
    std::vector<QPointer<FakeRun>> m_waiting;
};

} // namespace vintrel::testing

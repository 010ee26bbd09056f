// How long each settings pane takes to come up: building it, laying it out at the window's
// size and painting it the first time, offscreen. A tab change builds one pane, so each should
// stay well within one frame (16 ms) for the slide not to stutter.
#include "App/AppModel.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Preferences/PreferenceTab.h"
#include "Preferences/PreferencesView.h"

#include "Foundation/PreferenceStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vintrel;

namespace {

void BM_SettingsPane(benchmark::State &state)
{
    const auto tab = PreferenceTab(state.range(0));
    state.SetLabel(preferenceTabs::id(tab).toStdString());
    AppModel model;
    QWidget host;
    host.resize(680, 600);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget *page = PreferencesView::makePage(tab, model);
        page->setParent(&host);
        page->setGeometry(host.rect());
        page->show();
        const QPixmap painted = page->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        delete page;
    }
}

} // namespace

BENCHMARK(BM_SettingsPane)
    ->DenseRange(0, 6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

int main(int argc, char **argv)
{
    // A private world: nothing of the user's preferences, history or models is read or written.
    QTemporaryDir home;
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(home.filePath(QString::fromLatin1(name))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PreferenceStore::setSharedForTesting(
        std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("preferences.json"))));
    // The Intelligence pane starts a search for a copy of the model; here it finds nothing.
    LocalAIDiscovery::Setup nothingFound;
    nothingFound.scan = [](const QString &, const std::atomic<bool> &) {
        return std::optional<QString>();
    };
    LocalAIDiscovery::setSharedForTesting(std::make_shared<LocalAIDiscovery>(nothingFound));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

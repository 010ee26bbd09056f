#pragma once

#include <QString>

// Where this build tree keeps the test fixtures and the programs that tests start. The paths are
// compiled into one generated file of the support library, not into the tests themselves, so a
// clone of the tree in another folder still finds every test in the compiler cache. A program
// that this build does not make has an empty path.
namespace testPaths {

QString fixtures();             // tests/fixtures of the checkout
QString program();              // vintrel
QString gallery();              // vintrel-gallery
QString aiService();            // vintrel-ai-service
QString stripePage();           // the scrolling capture's page program
QString animatedWindow();       // a window that repaints every frame
QString beeper();               // beeps into the sound server, printing when each sounds
QString textPage();             // a page of known text
QString dropChild();            // a window that takes a dropped PNG
QString historyCrashChild();    // a history writer killed at random moments
QString saveCrashChild();       // an export into a folder killed at random moments
QString recognitionQuitChild(); // quits while it reads the text of a page
QString buildTree();            // this build's folder, for `cmake --install`
QString cmake();                // the cmake that configured it
QString modelServerChild();     // a local model server that logs what reaches it
QString fakePortal();           // the desktop portal's settings, switched light or dark

} // namespace testPaths

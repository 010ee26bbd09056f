#include "Editor/EditorWindowController.h"

namespace vintrel {

EditorWindowController::EditorWindowController(QObject *parent) : QObject(parent) {}

void EditorWindowController::growToFitCapturedImage()
{
    // No editor window exists yet, so there is nothing to grow.
}

void EditorWindowController::fitToCapturedImage()
{
    // No editor window exists yet, so there is nothing to resize.
}

} // namespace vintrel

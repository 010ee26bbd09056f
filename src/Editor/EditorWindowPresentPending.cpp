// The editor's entry point as far as the capture commands need it today.

#include "App/AppModel.h"
#include "Editor/EditorWindowController.h"

namespace vintrel {

void EditorWindowController::present(const Image &image, AppModel &model)
{
    // The editor window itself is not built yet; the model takes the image so that the editor
    // shows it once it is.
    model.setCapturedImage(image);
}

} // namespace vintrel

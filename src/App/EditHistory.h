#pragma once

#include "App/EditorSnapshot.h"

#include <optional>
#include <vector>

namespace vintrel {

// The editor's history of changes as whole snapshots: an undo stack of at most `undoLimit`
// steps, a redo stack, and a crop stack of the states before each crop, without limit. It only
// keeps the stacks; the model applies what it hands back and announces the change.
class EditHistory {
public:
    static constexpr int undoLimit = 40;

    // Oldest first, newest last.
    const std::vector<EditorSnapshot> &undoSnapshots() const { return m_undo; }
    const std::vector<EditorSnapshot> &redoSnapshots() const { return m_redo; }
    const std::vector<EditorSnapshot> &cropSnapshots() const { return m_crop; }
    // Whole stacks, for code that saves and restores them; the undo stack is cut to its limit,
    // dropping the oldest.
    void setUndoSnapshots(std::vector<EditorSnapshot> snapshots);
    void setRedoSnapshots(std::vector<EditorSnapshot> snapshots) { m_redo = std::move(snapshots); }
    void setCropSnapshots(std::vector<EditorSnapshot> snapshots) { m_crop = std::move(snapshots); }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool canUncrop() const { return !m_crop.empty(); }

    // Saves the state before a change as an undo step, dropping the oldest beyond the limit,
    // and forgets every redo step.
    void pushUndo(EditorSnapshot before);
    // The state an undo goes back to, with `current` kept for redo; none, keeping nothing,
    // when there is nothing to undo.
    std::optional<EditorSnapshot> undo(EditorSnapshot current);
    // The mirror of undo(); `current` becomes an undo step without trimming and without
    // touching the other redo steps.
    std::optional<EditorSnapshot> redo(EditorSnapshot current);
    void rememberCrop(EditorSnapshot before) { m_crop.push_back(std::move(before)); }
    // The newest state before a crop, removed from the crop stack.
    std::optional<EditorSnapshot> takeCrop();

    // All three stacks emptied, for a new capture.
    void clear();

private:
    std::vector<EditorSnapshot> m_undo;
    std::vector<EditorSnapshot> m_redo;
    std::vector<EditorSnapshot> m_crop;
};

} // namespace vintrel

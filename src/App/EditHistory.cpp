/*
 * Moves whole editor snapshots between the undo, redo and crop stacks, and trims only the undo
 * stack to undoLimit.
 */
#include "App/EditHistory.h"

namespace vintrel {

void EditHistory::setUndoSnapshots(std::vector<EditorSnapshot> snapshots)
{
    m_undo = std::move(snapshots);
    if (m_undo.size() > std::size_t(undoLimit))
        m_undo.erase(m_undo.begin(), m_undo.end() - undoLimit);
}

void EditHistory::pushUndo(EditorSnapshot before)
{
    m_undo.push_back(std::move(before));
    // A push adds one step, so at 41 steps erasing the single oldest brings the stack back to 40.
    if (m_undo.size() > std::size_t(undoLimit))
        m_undo.erase(m_undo.begin());
    m_redo.clear();
}

std::optional<EditorSnapshot> EditHistory::undo(EditorSnapshot current)
{
    // Here `current`, taken by value, is dropped, and the redo stack stays as it was.
    if (m_undo.empty())
        return std::nullopt;
    EditorSnapshot target = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back(std::move(current));
    return target;
}

std::optional<EditorSnapshot> EditHistory::redo(EditorSnapshot current)
{
    if (m_redo.empty())
        return std::nullopt;
    EditorSnapshot target = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(std::move(current));
    return target;
}

// Only the crop stack changes; the undo and redo stacks keep their steps.
std::optional<EditorSnapshot> EditHistory::takeCrop()
{
    if (m_crop.empty())
        return std::nullopt;
    EditorSnapshot target = std::move(m_crop.back());
    m_crop.pop_back();
    return target;
}

void EditHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_crop.clear();
}

} // namespace vintrel

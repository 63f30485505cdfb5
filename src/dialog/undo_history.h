// The undo history of a filter run: every setting that reaches the preview is recorded in the
// render state's ring of record copies, and undo and redo put a recorded setting back into the
// dialog's controls. The ring lives in the RenderState, so it dies with the continue request.
#pragma once

#include <cstdint>

#include "effect/render_state.h"

namespace lumendrift {

// Positions 1 .. 199 are filled in order; after 199 recording goes on at 50, so that the
// oldest settings (1 .. 49) stay reachable by undo.
inline constexpr int32_t kHistoryFirst = 1;
inline constexpr int32_t kHistoryWrapTo = 50;
// The record's header (checksum, tag, version) that comparisons leave out.
inline constexpr int32_t kRecordHeaderBytes = 6;

// 1: the next completed preview render restores a recorded setting and is not recorded again.
// Set by undo and redo, cleared by every preview render request, rendered or not.
extern int32_t historySuppress;

// After a completed preview render: lastRendered = the store's current buffer, which becomes
// the new top of the history unless historySuppress is set; clears historySuppress.
void recordRender(RenderState& state);

// True when the store's current record matches the last rendered one past its header.
bool unchangedSinceRender(const RenderState& state);

// One step back (undo) or forward (redo, limited to the top): reloads that entry into the
// store, the settings and the controls, asks the preview pane to render at its next paint and
// posts a paint to the dialog. Nothing happens while the history is empty.
void undo(RenderState& state);
void redo(RenderState& state);

// Puts every field of the settings into the dialog element of the same registration index
// (through its setValue slot). Nothing without an open dialog or a layout table.
void setAllControls(RenderState& state);

}  // namespace lumendrift

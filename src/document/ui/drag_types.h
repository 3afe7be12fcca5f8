#pragma once

// What the panels drag to one another. Files travel as local file URLs; the
// page dragged from the page preview travels as its own type, and dropped on
// the files it takes the marked entries out of the queue.

namespace lumora::document::ui {

inline constexpr const char* kPageDragMimeType = "application/x-lumora-page";

}  // namespace lumora::document::ui

/*
 * Relays each notice of the print document as the Qt changed signal, and removes the same listener
 * id on destruction.
 */
#include "document/ui/document_signals.h"

namespace lumora::document::ui {

DocumentSignals::DocumentSignals(PrintDocument& document, QObject* parent) : QObject(parent), m_document(document) {
  m_listener = m_document.addListener([this](Changes changes) { emit changed(changes); });
}

DocumentSignals::~DocumentSignals() {
  m_document.removeListener(m_listener);
}

}  // namespace lumora::document::ui

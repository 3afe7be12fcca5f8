#pragma once

// The print document's notices as a Qt signal. It holds no state of its own,
// so it can never disagree with the document.

#include <QObject>

#include "document/print_document.h"

namespace lumora::document::ui {

class DocumentSignals : public QObject {
  Q_OBJECT

 public:
  explicit DocumentSignals(PrintDocument& document, QObject* parent = nullptr);
  ~DocumentSignals() override;

  [[nodiscard]] PrintDocument& document() const { return m_document; }

 signals:
  void changed(lumora::document::Changes changes);

 private:
  PrintDocument& m_document;
  int m_listener = 0;
};

}  // namespace lumora::document::ui

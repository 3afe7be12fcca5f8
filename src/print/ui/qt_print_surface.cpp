/*
 * Draws print pages onto a QPrinter through a single QPainter. On a printer, beginDocument starts
 * a new painter session, and so a new job, for each document, and endDocument ends it. On PDF or
 * file output, one painter stays open and each document adds a page; only finish, which the
 * destructor also calls, ends that painter. The drawing methods do nothing while no painter is
 * active.
 */
#include "print/ui/qt_print_surface.h"

#include <QFontMetrics>
#include <QImage>

namespace lumora::print {

QtPrintSurface::QtPrintSurface(QPrinter& printer, const queue::PrinterFont& font)
    : m_printer(printer),
      m_font(QString::fromStdString(font.name), std::max(font.pointSize, 1)),
      m_toFile(printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
  m_font.setBold(font.bold);
}

QtPrintSurface::~QtPrintSurface() {
  finish();
}

bool QtPrintSurface::beginDocument() {
  // Only a file that already has an open painter moves to a new page; the first document of a
  // file, and every document on a printer, begins the painter instead.
  if (m_toFile && m_painter.isActive()) {
    if (!m_printer.newPage()) return false;
  } else {
    // Each page is a job of its own on a printer: its title tells the
    // print queue (and a queue writing files) which page it is.
    ++m_jobs;
    // A file keeps one title for all of its pages, being one job; printer jobs are numbered from
    // 1, so the third document is titled "Lumora page 3".
    m_printer.setDocName(m_toFile ? QStringLiteral("Lumora") : QStringLiteral("Lumora page %1").arg(m_jobs));
    if (!m_painter.begin(&m_printer)) return false;
  }
  // The font is resolved again for the printer's device, so its point size scales to the printer's
  // resolution.
  m_painter.setFont(QFont(m_font, &m_printer));
  m_pageOpen = true;
  return true;
}

void QtPrintSurface::endDocument() {
  m_pageOpen = false;
  // File output leaves the painter running, so the next document continues the same file.
  if (!m_toFile && m_painter.isActive()) m_painter.end();
}

void QtPrintSurface::finish() {
  if (m_painter.isActive()) m_painter.end();
}

void QtPrintSurface::drawPicture(const imaging::Image& picture, const queue::Placement& rect) {
  if (!m_painter.isActive() || picture.empty()) return;
  // The image is read straight from the picture's buffer using its stride, as three bytes per
  // pixel in BGR order.
  const QImage view(picture.data(), picture.width(), picture.height(), static_cast<qsizetype>(picture.stride()),
                    QImage::Format_BGR888);
  // Placement corners are inclusive, so the width is right - left + 1; a placement from 0 to 99
  // draws 100 pixels wide.
  m_painter.drawImage(QRect(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1), view);
}

void QtPrintSurface::drawText(int32_t x, int32_t y, const std::string& text) {
  if (!m_painter.isActive()) return;
  m_painter.setPen(Qt::black);
  const QFontMetrics metrics(m_painter.font(), &m_printer);
  // The given y is the top of the text; adding the ascent turns it into the baseline that drawText
  // expects.
  m_painter.drawText(QPoint(x, y + metrics.ascent()), QString::fromStdString(text));
}

int32_t QtPrintSurface::textWidth(const std::string& text) {
  const QFontMetrics metrics(QFont(m_font, &m_printer), &m_printer);
  return metrics.horizontalAdvance(QString::fromStdString(text));
}

void QtPrintSurface::drawFrame(const queue::Placement& rect) {
  if (!m_painter.isActive()) return;
  m_painter.save();
  // A pen width of 0 is Qt's cosmetic line, one device pixel wide at any resolution.
  m_painter.setPen(QPen(Qt::black, 0));
  m_painter.setBrush(Qt::NoBrush);
  m_painter.drawRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)));
  m_painter.restore();
}

void QtPrintSurface::drawLine(const queue::Placement& line) {
  if (!m_painter.isActive()) return;
  // Exactly the line's own pixels: a stroked path would spread over two.
  m_painter.fillRect(QRect(QPoint(line.left, line.top), QPoint(line.right, line.bottom)), Qt::black);
}

}  // namespace lumora::print

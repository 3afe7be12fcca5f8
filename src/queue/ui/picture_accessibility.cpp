/*
 * Makes the pictures drawn on a widget visible to accessibility tools as child Graphic objects.
 * setAccessiblePictures stores the list in a named PictureList child object and raises its
 * generation. A factory, installed once, builds a PicturesInterface for widgets that have such a
 * list. That interface rebuilds its registered PictureInterface children lazily, whenever the
 * generation it last saw differs from the list's. Pictures come before the widget's own children
 * in the child order, and their rectangles reach global coordinates through the parent interface.
 */
#include "queue/ui/picture_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "document/ui/text.h"
#include "print/decorations.h"
#include "queue/page_editing.h"

namespace lumora::queue::ui {

namespace {

// The pictures of one widget, kept as its child object so that the
// accessible interface (made on demand by the factory) can find them.
class PictureList : public QObject {
 public:
  // Parented to the widget, so it is deleted with it; the object name is what pictureListOf looks
  // for.
  explicit PictureList(QWidget& owner) : QObject(&owner) { setObjectName(QStringLiteral("accessiblePictures")); }
  std::vector<AccessiblePicture> pictures;
  // Counts changes, so an interface knows its children are out of date.
  int generation = 0;
};

PictureList* pictureListOf(const QObject* widget) {
  // Direct children only, so a list held by a child widget is not mistaken for this widget's own.
  return widget ? widget->findChild<PictureList*>(QStringLiteral("accessiblePictures"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

class PicturesInterface;

// One picture: it has no object of its own; its parent keeps it up to date.
class PictureInterface : public QAccessibleInterface {
 public:
  PictureInterface(PicturesInterface* parent, AccessiblePicture picture)
      : m_parent(parent), m_picture(std::move(picture)) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return m_picture.name;
      case QAccessible::Description: return m_picture.description;
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Graphic; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    return state;
  }

 private:
  PicturesInterface* m_parent;
  AccessiblePicture m_picture;
};

// The widget, with its pictures as children. The children are registered
// with the accessibility cache, which owns them; they are dropped from it
// when the pictures change or the widget goes.
class PicturesInterface : public QAccessibleWidget {
 public:
  explicit PicturesInterface(QWidget* widget)
      : QAccessibleWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Canvas) {}
  ~PicturesInterface() override { dropChildren(); }

  // Pictures come first in the count; the widget's own accessible children follow them.
  int childCount() const override {
    refresh();
    return static_cast<int>(m_children.size()) + QAccessibleWidget::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    refresh();
    const int own = static_cast<int>(m_children.size());
    if (index >= 0 && index < own) return QAccessible::accessibleInterface(m_children[static_cast<size_t>(index)]);
    // Indices past the pictures are shifted down by their count to reach the widget's own
    // children.
    return QAccessibleWidget::child(index - own);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    refresh();
    for (size_t i = 0; i < m_children.size(); ++i) {
      if (QAccessible::accessibleInterface(m_children[i]) == child) return static_cast<int>(i);
    }
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    // A widget child's index is shifted up by the picture count, mirroring child().
    return widgetIndex < 0 ? -1 : widgetIndex + static_cast<int>(m_children.size());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    refresh();
    // Searched from last to first, so where rectangles overlap the later picture, the one drawPage
    // painted later, is the one found.
    for (size_t i = m_children.size(); i-- > 0;) {
      QAccessibleInterface* picture = QAccessible::accessibleInterface(m_children[i]);
      if (picture && picture->rect().contains(x, y)) return picture;
    }
    return QAccessibleWidget::childAt(x, y);
  }

  QRect globalRect(const QRect& local) const {
    const QWidget* shown = widget();
    // Maps the picture's widget-local rectangle to the screen; empty once the widget is gone.
    return shown ? QRect(shown->mapToGlobal(local.topLeft()), local.size()) : QRect();
  }

 private:
  void refresh() const {
    const PictureList* list = pictureListOf(object());
    // A missing list counts as generation -1, and the member starts at -2, so the first call
    // always builds the children. The const_cast is needed because the children keep a non-const
    // parent pointer while refresh runs from const methods.
    const int generation = list ? list->generation : -1;
    if (generation == m_generation) return;
    dropChildren();
    m_generation = generation;
    if (!list) return;
    auto* self = const_cast<PicturesInterface*>(this);
    for (const AccessiblePicture& picture : list->pictures) {
      m_children.push_back(QAccessible::registerAccessibleInterface(new PictureInterface(self, picture)));
    }
  }

  void dropChildren() const {
    // Children are removed from the accessibility cache by id, which deletes their interfaces.
    for (QAccessible::Id id : m_children) QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
  }

  mutable std::vector<QAccessible::Id> m_children;
  mutable int m_generation = -2;
};

bool PictureInterface::isValid() const {
  return m_parent->isValid();
}

QWindow* PictureInterface::window() const {
  return m_parent ? m_parent->window() : nullptr;
}

QAccessibleInterface* PictureInterface::parent() const {
  return m_parent;
}

QRect PictureInterface::rect() const {
  return m_parent ? m_parent->globalRect(m_picture.rect) : QRect();
}

QAccessibleInterface* picturesFactory(const QString& className, QObject* object) {
  // Asked once for each class of the object's ancestry: answered for its own.
  if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className())) {
    return nullptr;
  }
  if (!pictureListOf(object)) return nullptr;
  return new PicturesInterface(static_cast<QWidget*>(object));
}

}  // namespace

AccessiblePicture entryPicture(const QueueEntry& entry, int position, const PrinterMetrics& metrics, Unit unit,
                               const QRect& rect) {
  using document::ui::qs;
  // The name is the bare file name; the description gives the queue position and the size and
  // place formatted by entryDetails.
  const EntryDetails details = entryDetails(entry.placement, metrics, unit);
  const QString unitText = unit == Unit::Metric ? QStringLiteral("mm") : QStringLiteral("in.");
  return {rect, qs(print::fileNameOf(entry.fileName)),
          QStringLiteral("Image %1 of the queue, %2 x %3 %4, %5 in. from the left and %6 in. from the top")
              .arg(position)
              .arg(qs(details.printWidth), qs(details.printHeight), unitText, qs(details.left), qs(details.top))};
}

void setAccessiblePictures(QWidget& widget, std::vector<AccessiblePicture> pictures) {
  // The factory is installed on the first call only, through a function-local static.
  static const bool installed = [] {
    QAccessible::installFactory(picturesFactory);
    return true;
  }();
  (void)installed;
  PictureList* list = pictureListOf(&widget);
  const bool first = list == nullptr;
  if (first) list = new PictureList(widget);
  // An unchanged list sends no event and leaves the children as they are.
  if (!first && list->pictures == pictures) return;
  list->pictures = std::move(pictures);
  // The new generation makes any existing interface rebuild its children on its next query.
  ++list->generation;
  if (first) {
    // An interface made before the list existed is a plain one: it is made
    // anew, with the pictures.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made && !dynamic_cast<PicturesInterface*>(made)) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
  }
  // ObjectReorder tells accessibility tools that the widget's children have changed.
  QAccessibleEvent changed(&widget, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace lumora::queue::ui

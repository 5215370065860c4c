#include "screens/font_list.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QStyle>

namespace screens {

QStringList FontFamilyNames(const QStringList& systemFamilies) {
    QStringList names;
    QSet<QString> seen;
    for (const QString& family : systemFamilies) {
        QString name = family;
        // "Family [Foundry]": the name ends with the foundry in square brackets.
        if (name.endsWith(QLatin1Char(']'))) {
            const qsizetype open = name.lastIndexOf(QLatin1String(" ["));
            if (open > 0)
                name.truncate(open);
        }
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

void WidenDropDownToEntries(QComboBox* combo) {
    QAbstractItemView* view = combo->view();
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // The entry's own margins, the list's frame and a vertical scroll bar, should there be one.
    const int margins =
        2 * combo->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) +
        2 * view->frameWidth() + 8;
    const int scrollBar =
        combo->count() > combo->maxVisibleItems()
            ? combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
            : 0;
    view->setMinimumWidth(qMax(combo->width(), widest + margins + scrollBar));
}

} // namespace screens

#include "wizard_style.h"

#include <QApplication>
#include <QStyleOptionSpinBox>

namespace {

constexpr int kSpinArrowWidth = 11;

}  // namespace

int WizardStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
  if (hint == SH_ToolTip_WakeUpDelay) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect WizardStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                  const QWidget* widget) const {
  const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
  if (control != CC_SpinBox || spin == nullptr || spin->buttonSymbols == QAbstractSpinBox::NoButtons) {
    return QProxyStyle::subControlRect(control, option, subControl, widget);
  }
  const QRect box = option->rect;
  const int arrowInset = spin->frame ? 1 : 0;  // the arrows may touch the frame's inner edge
  const int editInset = spin->frame ? 2 : 0;   // the text keeps clear of the whole frame
  const int arrowsLeft = box.right() - arrowInset - kSpinArrowWidth + 1;
  const int half = box.height() / 2;
  QRect rect;
  switch (subControl) {
    case SC_SpinBoxUp:
      rect = QRect(arrowsLeft, box.top() + arrowInset, kSpinArrowWidth, half - arrowInset);
      break;
    case SC_SpinBoxDown:
      rect = QRect(arrowsLeft, box.top() + half, kSpinArrowWidth, box.height() - half - arrowInset);
      break;
    case SC_SpinBoxEditField:
      rect = QRect(box.left() + editInset, box.top() + editInset, arrowsLeft - box.left() - editInset,
                   box.height() - 2 * editInset);
      break;
    default:
      return QProxyStyle::subControlRect(control, option, subControl, widget);
  }
  return visualRect(option->direction, box, rect);
}

void InstallWizardStyle() {
  // The wake-up delay is a property of the style, so the counterpart of a global delay of 0 is an
  // application-wide proxy style. Tooltips are always enabled in Qt 6; there is no switch to set.
  if (qobject_cast<WizardStyle*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new WizardStyle);
}

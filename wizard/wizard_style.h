// The application style while the wizard runs: tooltips that appear as soon as the mouse rests on a
// control, and spin boxes with narrow arrows, so that "-500" still fits the wizard's 40-pixel boxes.
#pragma once

#include <QProxyStyle>

class WizardStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                       const QWidget* widget) const override;
};

void InstallWizardStyle();  // makes the application style a WizardStyle once

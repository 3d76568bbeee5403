// The uniformity tool's do-not-touch popup: a frameless window over the
// whole primary screen, filled with (56, 191, 199), "Don't Touch Screen!" in
// Arial 60 (normal weight) in (255, 60, 60) centred on one line. It is
// painted once, into an off-screen image, when shown; the window only shows
// that picture. Hidden when the table is done, gone when the tool ends.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <string_view>

#include "suite/DontTouchWarning.h"

namespace overta::gui {

QImage PaintDontTouch(std::string_view text, QSize size);

class DontTouchPopup final : public QWidget {
public:
    DontTouchPopup();
    void Paint(std::string_view text);
    const QImage& Picture() const { return picture_; }
    int Paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    int paints_ = 0;
};

class GuiDontTouchWarning final : public suite::DontTouchWarning {
public:
    GuiDontTouchWarning();
    ~GuiDontTouchWarning() override;

    void Show(std::string_view text) override;
    void Hide() override;

    // The popup while it exists, for the tests.
    DontTouchPopup* Popup() const { return popup_.get(); }

private:
    std::unique_ptr<DontTouchPopup> popup_;
};

}  // namespace overta::gui

// The status banner (control 1027): the page decides its colour and text
// (blue with the status, green "Verify Pass!", red "Verify Fail!", or not
// filled), the page's 200 ms timer asks for it, and this widget draws it:
// into an off-screen image the size of its client area, then onto the
// screen in one transfer. White text in the page's bold banner font (Arial,
// height 20, weight 700), centred on one line.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <optional>

#include "updater/page/PageView.h"

namespace overta::gui {

QFont BannerFont();

class GuiBanner final : public QWidget {
public:
    explicit GuiBanner(QWidget* parent);

    // Draws the banner off screen when it differs from what is shown (or the
    // size changed) and schedules the transfer.
    void Show(const page::Banner& banner);

    const QImage& Image() const { return image_; }
    // How often the off-screen image was drawn.
    int Renders() const { return renders_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Render();

    QFont font_;
    page::Banner banner_;
    QImage image_;
    int renders_ = 0;
};

}  // namespace overta::gui

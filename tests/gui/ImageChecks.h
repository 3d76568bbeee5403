// What the window tests look for in a grabbed picture.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace overta::gui::test {

// The smallest rectangle holding every pixel of the colour inside `area`
// (empty when there is none). `tolerance` allows for anti-aliased edges.
inline QRect PixelsOf(const QImage& image, const QColor& colour, QRect area = {}, int tolerance = 0) {
    if (area.isNull()) area = image.rect();
    int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Saves a grabbed picture where a person can look at it, when
// OVERTA_GUI_PICTURES names a folder; returns the path ("" when not saved).
// A name is given once per run, saved or not: a second picture under it
// would replace the first, so the test fails instead.
inline std::string SavePicture(const QImage& image, const std::string& name) {
    static std::set<std::string> names;
    if (!names.insert(name).second) {
        ADD_FAILURE() << "a second picture named " << name << " would replace the first";
        return {};
    }
    const char* folder = std::getenv("OVERTA_GUI_PICTURES");
    if (folder == nullptr || *folder == '\0') return {};
    std::filesystem::create_directories(folder);
    const auto path = (std::filesystem::path(folder) / (name + ".png")).string();
    image.save(QString::fromStdString(path));
    return path;
}

}  // namespace overta::gui::test

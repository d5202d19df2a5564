#pragma once

#include "common/platform/gui/prompts.h"

#include <QPrinter>

#include <algorithm>

namespace nv::bench {

// Prompts for a timed run: nothing is shown; every question gets the answer `button` (or its
// last one), every file dialog `path`, everything else is cancelled.
struct FixedAnswers final : Prompts
{
    int button = 0;
    QString path;
    int ask(QWidget *, const Question &q) override { return std::max(0, std::min(button, int(q.buttons.size()) - 1)); }
    QString file(QWidget *, const FileQuestion &) override { return path; }
    QColor color(QWidget *, const QColor &) override { return {}; }
    std::optional<QString> text(QWidget *, const TextQuestion &) override { return std::nullopt; }
    std::shared_ptr<QPrinter> printer(QWidget *, const PrintQuestion &) override { return nullptr; }
};

} // namespace nv::bench

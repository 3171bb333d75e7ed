#pragma once

#include <QString>

#include <functional>

/// The one way the program shows a modal message box. Every box of the program
/// is a warning-style box with an OK button; the icon is kept so that a box can
/// be checked for it. A box may also offer a Help button, which closes it and
/// then runs its help action.
namespace MessageBox {

enum class Icon { Exclamation, Information, Critical };

struct Shown {
    QString text;
    QString title;
    Icon icon;
    std::function<void()> help = {}; ///< the Help button's action; none without the button
};

/// Shows the box and returns when the user has closed it.
void show(const QString& text, const QString& title, Icon icon = Icon::Exclamation,
          std::function<void()> help = {});

/// Replaces the modal box by a hook (tests record the boxes and go on without
/// anyone clicking OK). An empty function restores the real box.
void setHook(std::function<void(const Shown&)> hook);

} // namespace MessageBox

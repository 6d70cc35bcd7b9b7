#pragma once
// The input box (a prompt, a title, a default answer); "" when cancelled. Tests script it.
#include <functional>
#include <string>

class QWidget;

using InputBoxFn = std::function<std::string(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText)>;
// Installs the function that asks; empty restores the toolkit's dialog.
void SetInputBoxHandler(InputBoxFn fn);
std::string InputBox(QWidget* owner, const std::string& prompt, const std::string& title,
                     const std::string& defaultText = "");

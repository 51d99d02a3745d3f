#pragma once
// The text of the "ERROR" box for an error that ends the game: the message fitted to what a
// box shows (platform/BoxText.h), and, when it was cut short, a last line naming the error
// log, which (as standard error) holds the whole message.
#include <string>
#include <string_view>

std::string FatalErrorBoxText(std::string_view message);

-- The Russian lines of the main menu and the credits, beside the English ones. This file is
-- stored in code page 1251, the encoding of every text the game draws.
MainMenuTexts = {
  Subtitle = "Судьба трёх героев",
  NewGame = "Новая игра",
  Credits = "Авторы",
  Exit = "Выход",
  CreditsTitle = "Авторы",
  CreditsThanks = "Спасибо, что играете!",
}

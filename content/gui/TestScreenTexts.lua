-- The Russian lines of the interface test screen. This file is stored in code page 1251,
-- the encoding of every text the game draws.
TestScreenTexts = {
  Heading = "Проверка элементов интерфейса",
  Hint = "Перетащите предмет в свободную ячейку",
  Welcome = "Добро пожаловать!",
}

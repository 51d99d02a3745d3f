-- Texts shown by the game, by key. Later content adds the texts of its screens here.
LocalTexts = {
  GameTitle = "Corvanex",
  Yes = "Yes",
  No = "No",
  Ok = "OK",
  Cancel = "Cancel",
  Loading = "Loading...",
  tCriticalHit = "Critical!",
}

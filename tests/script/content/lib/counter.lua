Counter = (Counter or 0) + 1

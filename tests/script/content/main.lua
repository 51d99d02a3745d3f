-- Runs its helper through both loaders, then leaves a mark of its own.
DoFile("lib/helper")
using("ignored", "lib/counter")
using("lib/counter")
Main = { loaded = true, helper = Helper.Twice(21), counter = Counter }

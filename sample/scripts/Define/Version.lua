-- The text that names this version of the content; an update replaces this file with the next one.
return {
  text = "Velk sample, content 1",
}

// The app library collects the application frame; the program entry lives
// in main/.

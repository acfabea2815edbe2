// The start page's banner: it stays on its one frame and tells the host which player runs it.
stop();
fscommand("FlashVersion", $version);

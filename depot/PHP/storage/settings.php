<?php
// Limits of the results store in this folder (pipe.php). Change the numbers here to raise a limit:
// later exports and uploads of the quiz keep this file as it is. A file of the same form beside
// reportscore.php or sendemail.php sets their limits (a number left out keeps its default).
return [
    // The most results, and bytes of results, one quiz keeps; a new result beyond either is refused.
    'max_results_per_quiz' => 200000,
    'max_bytes_per_quiz' => 2147483648,
    // New attempts one client address may start in a quiz: this many at once (a class behind one
    // address starting together), then this many a minute.
    'new_sessions_burst' => 600,
    'new_sessions_per_minute' => 30,
    // The most results, and bytes of results, one client address may store in a quiz: a share of the
    // quiz's limits, so that a few addresses cannot fill it (a class of 500 behind one address fits).
    'max_results_per_address' => 2000,
    'max_bytes_per_address' => 20971520,
    // The most sessions one check of the Reports page lists; the page asks for the rest in the same round.
    'max_check_sessions' => 100000,
];

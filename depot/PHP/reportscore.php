<?php
// Receives a quiz result from the published player and keeps it on this server: the whole result as a data
// file and a line in scores.csv when a result arrives and when it is finished. Like the results store it takes
// only results of quizzes the export deployed beside it, within the limits of settings.php (see zv_answer.php).
// Adapt it freely; PROTOCOL.md describes the request.
declare(strict_types=1);

// The quiz's pages may lie on another host; the answer carries only how the request went.
const ZV_ANSWER_HEADERS = ['Access-Control-Allow-Origin: *', 'Cache-Control: no-store'];
require_once __DIR__ . '/zv_answer.php';
require_once __DIR__ . '/class.xml2array.php';

// One CSV field; a leading formula character is neutralised so that spreadsheets show the text as it is.
function zv_csv(string $value): string
{
    $value = str_replace(["\r", "\n"], ' ', $value);
    if ($value !== '' && strpbrk($value[0], '=+-@') !== false) {
        $value = "'" . $value;
    }
    return '"' . str_replace('"', '""', $value) . '"';
}

// The quiz sends its result by POST, or by GET where the author chose that in the quiz's reporting settings.
$method = $_SERVER['REQUEST_METHOD'] ?? '';
if ($method !== 'POST' && $method !== 'GET') {
    zv_fail(405, 'badrequest');
}
$text = $method === 'POST' ? ($_POST['result'] ?? null) : ($_GET['result'] ?? null);
if (!is_string($text) || trim($text) === '') {
    zv_fail(400, 'badrequest');
}
if (strlen($text) > ZV_MAX_RESULT) {
    zv_fail(413, 'toolarge');
}
$parser = new Xml2Array();
$root = $parser->parse($text);
$general = $root === null ? null : Xml2Array::find($root, 'general');
if ($general === null) {
    zv_fail(400, 'badrequest');
}
$quizId = Xml2Array::textOf($general, 'quizid');
$session = Xml2Array::textOf($general, 'session');
// Only quizzes deployed here (the export puts "quiz-<quiz id>.php" beside this script).
zv_require_result_of_deployed_quiz($text, $quizId, $session);
$settings = zv_settings();

// One result at a time: the folder, the final-result check, the limits, the data file and the CSV line.
$lock = @fopen(__DIR__ . '/.reportscore.lock', 'c');
if ($lock === false || !flock($lock, LOCK_EX)) {
    zv_fail(500, 'storage');
}
$dir = zv_data_folder('reports-', true);
// What each quiz holds, and each client address of it, is counted in a folder of its own.
$books = $dir === null ? '' : $dir . '/.quiz-' . $quizId;
if ($dir === null || !zv_guard($books, true)) {
    zv_fail(500, 'storage');
}
$name = $quizId . '_' . $session . '.dat';
// A finished result is kept as it came; only a result still "In Progress" is replaced.
$oldSize = null;
$oldStatus = null;
if (is_file($dir . '/' . $name)) {
    $oldStatus = zv_element_text((string) @file_get_contents($dir . '/' . $name), 'status');
    if ($oldStatus === null || strcasecmp($oldStatus, 'In Progress') !== 0) {
        // Sent with 200, as the results store does: the player learns that its result arrived before.
        zv_answer(200, 'status=exists');
    }
    $oldSize = (int) filesize($dir . '/' . $name);
}
// Counted again from the quiz's data files when its counts are lost (a quiz whose id begins with this one's
// and "_" counts in too: the limits then hold early, never late).
$refusal = zv_limits_refuse($books, $dir . '/' . $quizId . '_*.dat', $settings, $settings['max_results_per_quiz'],
                            $oldSize, strlen($text), $count);
if ($refusal !== null) {
    zv_answer(200, 'status=error&code=' . $refusal);
}
$temp = $dir . '/.' . $name . '.' . bin2hex(random_bytes(6)) . '.tmp';
if (@file_put_contents($temp, $text) !== strlen($text) || !@rename($temp, $dir . '/' . $name)) {
    @unlink($temp);
    zv_fail(500, 'storage');
}
zv_count_result($books, $count);
$status = Xml2Array::textOf($general, 'status');
// One line when the attempt arrives and one when it is finished: an attempt stored after each question does not
// add a line each time, so scores.csv grows with the attempts, within the quiz's limits.
if ($oldStatus !== null && strcasecmp($oldStatus, $status) === 0) {
    zv_answer(200, 'status=ok');
}

$line = implode(',', [
    zv_csv(gmdate('Y-m-d H:i:s')),
    zv_csv($quizId),
    zv_csv($session),
    zv_csv(Xml2Array::textOf($general, 'user')),
    zv_csv($status),
    zv_csv(Xml2Array::textOf($general, 'userscore')),
    zv_csv(Xml2Array::textOf($general, 'userpoints')),
    zv_csv(Xml2Array::textOf($general, 'maxpoints')),
]) . "\r\n";
$csv = $dir . '/scores.csv';
$header = is_file($csv) ? '' : "received,quizid,session,user,status,userscore,userpoints,maxpoints\r\n";
if (@file_put_contents($csv, $header . $line, FILE_APPEND) === false) {
    zv_fail(500, 'storage');
}
zv_answer(200, 'status=ok');

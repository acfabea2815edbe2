<?php
// Receives a quiz result from the published player and keeps it on this server: the whole result as a data
// file and one line per result in scores.csv. Adapt it freely; PROTOCOL.md describes the request.
declare(strict_types=1);

// The quiz's pages may lie on another host; the answer carries only how the request went.
const ZV_ANSWER_HEADERS = ['Access-Control-Allow-Origin: *', 'Cache-Control: no-store'];
require_once __DIR__ . '/zv_answer.php';
require_once __DIR__ . '/class.xml2array.php';

const ZV_MAX_RESULT = 524288;

function zv_find_data_folder(): ?string
{
    $found = glob(__DIR__ . '/reports-*', GLOB_ONLYDIR);
    if (!$found) {
        return null;
    }
    sort($found);
    return $found[0];
}

// A folder whose name carries a random part, not listable and refusing direct requests. Called under the
// script's lock, so that two first results arriving together end up in the same folder.
function zv_data_folder(): ?string
{
    $dir = zv_find_data_folder();
    if ($dir !== null) {
        return $dir;
    }
    $dir = __DIR__ . '/reports-' . bin2hex(random_bytes(16));
    if (!@mkdir($dir, 0700) && !is_dir($dir)) {
        return null;
    }
    @file_put_contents($dir . '/index.html', '');
    @file_put_contents($dir . '/.htaccess', "<IfModule mod_authz_core.c>\nRequire all denied\n</IfModule>\n"
        . "<IfModule !mod_authz_core.c>\nDeny from all\n</IfModule>\n");
    return $dir;
}

// The status of a stored result, or null when it has none.
function zv_stored_status(string $file): ?string
{
    $old = (string) @file_get_contents($file);
    if (!preg_match('/<status(?:\s[^>]*)?>([^<]*)<\/status>/', $old, $m)) {
        return null;
    }
    return html_entity_decode(trim($m[1]), ENT_QUOTES | ENT_XML1, 'UTF-8');
}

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
if (!preg_match('/^[A-Za-z0-9_-]{1,64}$/D', $quizId) || !preg_match('/^[A-Za-z0-9_-]{1,40}$/D', $session)) {
    zv_fail(400, 'badid');
}

// One result at a time: the folder, the final-result check, the data file and the CSV line.
$lock = @fopen(__DIR__ . '/.reportscore.lock', 'c');
if ($lock === false || !flock($lock, LOCK_EX)) {
    zv_fail(500, 'storage');
}
$dir = zv_data_folder();
if ($dir === null) {
    zv_fail(500, 'storage');
}
$name = $quizId . '_' . $session . '.dat';
// A finished result is kept as it came; only a result still "In Progress" is replaced.
if (is_file($dir . '/' . $name)) {
    $status = zv_stored_status($dir . '/' . $name);
    if ($status === null || strcasecmp($status, 'In Progress') !== 0) {
        // Sent with 200, as the results store does: the player learns that its result arrived before.
        zv_answer(200, 'status=exists');
    }
}
$temp = $dir . '/.' . $name . '.' . bin2hex(random_bytes(6)) . '.tmp';
if (@file_put_contents($temp, $text) !== strlen($text) || !@rename($temp, $dir . '/' . $name)) {
    @unlink($temp);
    zv_fail(500, 'storage');
}

$line = implode(',', [
    zv_csv(gmdate('Y-m-d H:i:s')),
    zv_csv($quizId),
    zv_csv($session),
    zv_csv(Xml2Array::textOf($general, 'user')),
    zv_csv(Xml2Array::textOf($general, 'status')),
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

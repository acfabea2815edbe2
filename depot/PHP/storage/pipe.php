<?php
// Results store of a published quiz: the player stores results here and the Reports page fetches them.
// Requests and answers are described in PROTOCOL.md of the program's PHP folder.
declare(strict_types=1);

const ZV_MAX_RESULT = 524288;
// What one quiz may hold: a result over either limit is refused with "full" (HTTP 507) until the author
// makes room. Raise them here for a quiz that needs more.
const ZV_MAX_RESULTS_PER_QUIZ = 20000;
const ZV_MAX_BYTES_PER_QUIZ = 268435456;
const ZV_QUIZ_ID = '/^[A-Za-z0-9_-]{1,64}$/D';
const ZV_SESSION_ID = '/^[A-Za-z0-9_-]{1,40}$/D';

function zv_answer(int $http, string $body, string $type = 'text/plain'): void
{
    http_response_code($http);
    header('Content-Type: ' . $type . '; charset=utf-8');
    header('Cache-Control: no-store');
    header('X-Content-Type-Options: nosniff');
    // Stored results are text from quiz takers: no browser may run them as a page of this site.
    header("Content-Security-Policy: default-src 'none'; sandbox");
    echo $body;
    exit;
}

function zv_fail(int $http, string $code): void
{
    zv_answer($http, 'status=error&code=' . $code);
}

function zv_param(string $name): ?string
{
    $value = $_POST[$name] ?? $_GET[$name] ?? null;
    return is_string($value) ? $value : null;
}

function zv_id(string $name, string $pattern): string
{
    $value = zv_param($name);
    if ($value === null || $value === '') {
        zv_fail(400, 'badrequest');
    }
    if (!preg_match($pattern, $value)) {
        zv_fail(400, 'badid');
    }
    return $value;
}

// Makes a folder and keeps it from being listed; a data folder also refuses every direct request.
function zv_guard(string $dir, bool $deny): bool
{
    if (!is_dir($dir) && !@mkdir($dir, 0700, true) && !is_dir($dir)) {
        return false;
    }
    if (!is_file($dir . '/index.html')) {
        @file_put_contents($dir . '/index.html', '');
    }
    if ($deny && !is_file($dir . '/.htaccess')) {
        @file_put_contents($dir . '/.htaccess', "<IfModule mod_authz_core.c>\nRequire all denied\n</IfModule>\n"
            . "<IfModule !mod_authz_core.c>\nDeny from all\n</IfModule>\n");
    }
    return true;
}

function zv_key_file(string $quizId): string
{
    return __DIR__ . '/readkey-' . $quizId . '.php';
}

// Reading results needs the quiz's read key, deployed beside this script by the export as
// "readkey-<quiz id>.php" (a PHP file returning the key, so the web server never shows it). A quiz
// without a key file can neither be read nor store results; storing needs no key.
function zv_require_key(string $quizId): void
{
    $file = zv_key_file($quizId);
    $expected = is_file($file) ? (include $file) : null;
    $given = zv_param('key');
    if (!is_string($expected) || $expected === '' || $given === null || !hash_equals($expected, $given)) {
        zv_fail(403, 'denied');
    }
}

function zv_find_data_folder(): ?string
{
    $found = glob(__DIR__ . '/results-*', GLOB_ONLYDIR);
    if (!$found) {
        return null;
    }
    sort($found);
    return $found[0];
}

// The data folder's name carries a random part so that stored results cannot be fetched by guessing a URL.
// It is made under a lock, so that two first results arriving together end up in the same folder.
function zv_data_folder(bool $create): ?string
{
    $dir = zv_find_data_folder();
    if ($dir !== null || !$create || !zv_guard(__DIR__, false)) {
        return $dir;
    }
    $lock = @fopen(__DIR__ . '/.pipe.lock', 'c');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        return null;
    }
    $dir = zv_find_data_folder();
    if ($dir === null) {
        $dir = __DIR__ . '/results-' . bin2hex(random_bytes(16));
        if (!zv_guard($dir, true)) {
            $dir = null;
        }
    }
    flock($lock, LOCK_UN);
    fclose($lock);
    return $dir;
}

function zv_quiz_folder(string $quizId, bool $create): ?string
{
    $data = zv_data_folder($create);
    if ($data === null) {
        return null;
    }
    $dir = $data . '/' . $quizId;
    if (is_dir($dir)) {
        return $dir;
    }
    if (!$create) {
        return null;
    }
    return zv_guard($dir, true) ? $dir : null;
}

function zv_element_text(string $xml, string $name): ?string
{
    if (!preg_match('/<' . $name . '(?:\s[^>]*)?>([^<]*)<\/' . $name . '>/', $xml, $m)) {
        return null;
    }
    return html_entity_decode(trim($m[1]), ENT_QUOTES | ENT_XML1, 'UTF-8');
}

// Whether the quiz's folder takes $size more bytes as $file (which replaces a stored "In Progress"
// result of that name). Called under the folder's lock.
function zv_has_room(string $dir, string $file, int $size): bool
{
    $count = 0;
    $bytes = 0;
    foreach (glob($dir . '/*.dat') ?: [] as $stored) {
        if ($stored === $file) {
            continue;
        }
        $count++;
        $bytes += (int) @filesize($stored);
    }
    return $count + 1 <= ZV_MAX_RESULTS_PER_QUIZ && $bytes + $size <= ZV_MAX_BYTES_PER_QUIZ;
}

function zv_store(): void
{
    // The quiz's pages may lie on another host than this store; storing needs no key and its answer tells
    // nothing but how the store went, so any page may read it. Reading results (check, get) stays same-origin.
    header('Access-Control-Allow-Origin: *');
    if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
        zv_fail(405, 'badrequest');
    }
    $quizId = zv_id('quizid', ZV_QUIZ_ID);
    $session = zv_id('session', ZV_SESSION_ID);
    $result = $_POST['result'] ?? null;
    if (!is_string($result) || trim($result) === '') {
        zv_fail(400, 'badrequest');
    }
    if (strlen($result) > ZV_MAX_RESULT) {
        zv_fail(413, 'toolarge');
    }
    if (strpos($result, '<general') === false) {
        zv_fail(400, 'badrequest');
    }
    $inner = zv_element_text($result, 'quizid');
    if ($inner !== null && $inner !== $quizId) {
        zv_fail(400, 'badrequest');
    }

    // Only quizzes the author deployed here may store: any other id would let anyone fill the server.
    if (!is_file(zv_key_file($quizId))) {
        zv_fail(403, 'denied');
    }

    $dir = zv_quiz_folder($quizId, true);
    if ($dir === null) {
        zv_fail(500, 'storage');
    }
    $file = $dir . '/' . $session . '.dat';
    $lock = @fopen($dir . '/.lock', 'c');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        zv_fail(500, 'storage');
    }
    if (is_file($file)) {
        $old = (string) @file_get_contents($file);
        $status = zv_element_text($old, 'status');
        if ($status === null || strcasecmp($status, 'In Progress') !== 0) {
            flock($lock, LOCK_UN);
            fclose($lock);
            // The final result of this session is here already: a player that resends it after its first
            // answer got lost learns that it arrived (the emulator reports any status but 2xx as a failure).
            zv_answer(200, 'status=exists');
        }
    }
    if (!zv_has_room($dir, $file, strlen($result))) {
        flock($lock, LOCK_UN);
        fclose($lock);
        zv_fail(507, 'full');
    }
    $temp = $dir . '/.' . $session . '.' . bin2hex(random_bytes(6)) . '.tmp';
    $ok = @file_put_contents($temp, $result) === strlen($result) && @rename($temp, $file);
    if (!$ok) {
        @unlink($temp);
    }
    flock($lock, LOCK_UN);
    fclose($lock);
    if (!$ok) {
        zv_fail(500, 'storage');
    }
    zv_answer(200, 'status=ok');
}

// The sessions of a quiz with the time each was last stored (t, in seconds) and a version (v) that
// tells two results stored in the same second apart; with `since` (the latest t an earlier check
// listed) only those stored at that second or later, so a check after nothing new is short. That
// second itself is listed again because more may have been stored in it after that check.
function zv_check(): void
{
    $quizId = zv_id('quizid', ZV_QUIZ_ID);
    zv_require_key($quizId);
    $since = zv_param('since');
    if ($since !== null && $since !== '' && !preg_match('/^[0-9]{1,12}$/D', $since)) {
        zv_fail(400, 'badrequest');
    }
    $since = ($since === null || $since === '') ? 0 : (int) $since;
    $dir = zv_quiz_folder($quizId, false);
    $sessions = [];
    if ($dir !== null) {
        foreach (glob($dir . '/*.dat', GLOB_NOSORT) ?: [] as $file) {
            $id = basename($file, '.dat');
            if (!preg_match(ZV_SESSION_ID, $id)) {
                continue;
            }
            $info = @stat($file);
            if ($info !== false && $info['mtime'] >= $since) {
                // Every store writes a new file renamed into place, so its inode changes too.
                $sessions[$id] = [$info['mtime'], $info['ino'] . '-' . $info['size']];
            }
        }
    }
    // Oldest first; ties keep a stable order by id.
    uksort($sessions, function (string $a, string $b) use ($sessions): int {
        return [$sessions[$a][0], $a] <=> [$sessions[$b][0], $b];
    });
    $xml = '<q>';
    foreach ($sessions as $id => [$stamp, $version]) {
        $xml .= '<s t="' . $stamp . '" v="' . $version . '">' . $id . '</s>';
    }
    zv_answer(200, $xml . '</q>', 'text/xml');
}

function zv_get(): void
{
    $quizId = zv_id('quizid', ZV_QUIZ_ID);
    $session = zv_id('session', ZV_SESSION_ID);
    zv_require_key($quizId);
    $dir = zv_quiz_folder($quizId, false);
    $file = $dir === null ? null : $dir . '/' . $session . '.dat';
    if ($file === null || !is_file($file)) {
        zv_fail(404, 'notfound');
    }
    $text = @file_get_contents($file);
    if ($text === false) {
        zv_fail(500, 'storage');
    }
    // Plain text, not XML: a stored document could otherwise be rendered, scripts and all.
    zv_answer(200, $text);
}

// A batch answer: at most this many sessions asked, and about this many bytes answered.
const ZV_BATCH_SESSIONS = 1000;
const ZV_BATCH_BYTES = 4194304;

// Many stored results in one answer, in the order asked: for each session a line "<session>
// <length>" followed by that many bytes and a line break, or "<session> -" when it is not stored.
// The answer stops before the result that would take it past ZV_BATCH_BYTES (one result always
// goes); the sessions left out are asked again.
function zv_batch(): void
{
    $quizId = zv_id('quizid', ZV_QUIZ_ID);
    $list = zv_param('sessions');
    if ($list === null || $list === '') {
        zv_fail(400, 'badrequest');
    }
    $sessions = explode(',', $list);
    if (count($sessions) > ZV_BATCH_SESSIONS) {
        zv_fail(400, 'badrequest');
    }
    foreach ($sessions as $session) {
        if (!preg_match(ZV_SESSION_ID, $session)) {
            zv_fail(400, 'badid');
        }
    }
    zv_require_key($quizId);
    $dir = zv_quiz_folder($quizId, false);
    $body = '';
    foreach ($sessions as $session) {
        $file = $dir === null ? null : $dir . '/' . $session . '.dat';
        $text = ($file !== null && is_file($file)) ? @file_get_contents($file) : false;
        $entry = $text === false ? $session . " -\n" : $session . ' ' . strlen($text) . "\n" . $text . "\n";
        if ($body !== '' && strlen($body) + strlen($entry) > ZV_BATCH_BYTES) {
            break;
        }
        $body .= $entry;
    }
    zv_answer(200, $body);
}

switch (zv_param('action')) {
    case 'store':
        zv_store();
        break;
    case 'check':
        zv_check();
        break;
    case 'get':
        zv_get();
        break;
    case 'batch':
        zv_batch();
        break;
    default:
        zv_fail(400, 'badrequest');
}

<?php
// Results store of a published quiz: the player stores results here and the Reports page fetches them.
// Requests and answers are described in PROTOCOL.md of the program's PHP folder.
declare(strict_types=1);

// Stored results are text from quiz takers: no browser may run them as a page of this site.
const ZV_ANSWER_HEADERS = ['Cache-Control: no-store', 'X-Content-Type-Options: nosniff',
                           "Content-Security-Policy: default-src 'none'; sandbox"];
require_once __DIR__ . '/zv_answer.php';

const ZV_MAX_RESULT = 524288;
// The store's limits when "settings.php" beside this script does not set them. The export deploys that
// file once and later exports and uploads keep it, so the author raises a limit there.
const ZV_DEFAULT_SETTINGS = [
    // What one quiz may hold: a new result over either limit is refused as "full".
    'max_results_per_quiz' => 200000,
    'max_bytes_per_quiz' => 2147483648,
    // New attempts one client address may start in a quiz: this many at once (a class behind one
    // address starting together), then this many a minute. Updates of an attempt already stored
    // are never limited.
    'new_sessions_burst' => 600,
    'new_sessions_per_minute' => 30,
    // The most results, and bytes of results, one client address may store in a quiz: a share of the
    // quiz's limits, so that a few addresses cannot fill it; a class of 500 behind one address fits.
    'max_results_per_address' => 2000,
    'max_bytes_per_address' => 20971520,
    // The most sessions one check answer lists: a page asks for the rest after the last one listed.
    'max_check_sessions' => 100000,
];
const ZV_QUIZ_ID = '/^[A-Za-z0-9_-]{1,64}$/D';
const ZV_SESSION_ID = '/^[A-Za-z0-9_-]{1,40}$/D';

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

// What a PHP file beside the script returns, or null when it is missing or does not run (an author's
// edit that broke it must not stop every learner's store).
function zv_include(string $file)
{
    if (!is_file($file)) {
        return null;
    }
    try {
        return include $file;
    } catch (\Throwable $e) {
        return null;
    }
}

// What the export deployed of the quiz as "quiz-<quiz id>.php" (a PHP file returning
// ['questions' => [question id, ...]]), or null for a quiz deployed without it.
function zv_deployed_quiz(string $quizId): ?array
{
    $quiz = zv_include(__DIR__ . '/quiz-' . $quizId . '.php');
    if (!is_array($quiz) || !is_array($quiz['questions'] ?? null)) {
        return null;
    }
    return $quiz;
}

// The limits, each from "settings.php" when it sets a whole number of at least 1 for it; the
// defaults stand for a file that is missing or broken.
function zv_settings(): array
{
    $given = zv_include(__DIR__ . '/settings.php');
    $settings = ZV_DEFAULT_SETTINGS;
    if (is_array($given)) {
        foreach ($settings as $name => $default) {
            $value = $given[$name] ?? null;
            if (is_int($value) && $value >= 1) {
                $settings[$name] = $value;
            }
        }
    }
    return $settings;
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

// The number and bytes of the results a quiz holds, kept in ".totals" of its folder so that a store
// costs the same however many results the quiz holds; counted again from the folder when that file
// is missing or damaged. Called under the folder's lock.
function zv_totals(string $dir): array
{
    $text = @file_get_contents($dir . '/.totals');
    if (is_string($text) && preg_match('/^([0-9]{12}) ([0-9]{18})\n$/D', $text, $m)) {
        return [(int) $m[1], (int) $m[2]];
    }
    $count = 0;
    $bytes = 0;
    foreach (glob($dir . '/*.dat', GLOB_NOSORT) ?: [] as $stored) {
        $count++;
        $bytes += (int) @filesize($stored);
    }
    return [$count, $bytes];
}

// Replaces a small record of fixed width in place. Without truncating the file the file system
// does not force it to disk on close, which would cost a save several milliseconds.
function zv_overwrite(string $file, string $text): bool
{
    $handle = @fopen($file, 'c');
    if ($handle === false) {
        return false;
    }
    $ok = @fwrite($handle, $text) === strlen($text);
    fclose($handle);
    return $ok;
}

// Writes the totals in place: under the lock nobody reads them half written, and a write cut short
// leaves a file that does not read as totals, so the next store counts again.
function zv_write_totals(string $dir, int $count, int $bytes): void
{
    if (!zv_overwrite($dir . '/.totals', sprintf("%012d %018d\n", $count, $bytes))) {
        @unlink($dir . '/.totals');
    }
}

// The client's address as the limits per address count it: an IPv4 client by its address, also when
// a dual-stack server hands it over as an IPv4-mapped IPv6 address (::ffff:a.b.c.d); an IPv6 client
// by its /64 network, which one host usually holds whole. Only the connection's own address counts:
// a forwarding header is the client's own word.
function zv_client_key(): string
{
    $address = (string) ($_SERVER['REMOTE_ADDR'] ?? '');
    $packed = @inet_pton($address);
    if (is_string($packed) && strlen($packed) === 16) {
        $mapped = substr($packed, 0, 12) === str_repeat("\0", 10) . "\xff\xff";
        $packed = $mapped ? substr($packed, 12) : substr($packed, 0, 8);
    }
    return hash('sha256', is_string($packed) ? $packed : $address);
}

// What one client address has stored in a quiz, "<results> <bytes>" in ".addresses/<key>" of its
// folder. Called under the folder's lock.
function zv_address_file(string $dir): ?string
{
    static $files = [];
    if (!array_key_exists($dir, $files)) {
        $files[$dir] = zv_guard($dir . '/.addresses', true) ? $dir . '/.addresses/' . zv_client_key() : null;
    }
    return $files[$dir];
}

function zv_address_usage(?string $file): array
{
    $text = $file === null ? false : @file_get_contents($file);
    if (is_string($text) && preg_match('/^([0-9]{12}) ([0-9]{18})$/D', $text, $m)) {
        return [(int) $m[1], (int) $m[2]];
    }
    return [0, 0];
}

// Whether the client's address may add this many results and bytes (less when a result shrinks) to
// its share of the quiz.
function zv_address_share_allows(string $dir, array $settings, int $results, int $bytes): bool
{
    [$count, $stored] = zv_address_usage(zv_address_file($dir));
    return $count + $results <= $settings['max_results_per_address']
        && ($bytes <= 0 || $stored + $bytes <= $settings['max_bytes_per_address']);
}

function zv_address_share_add(string $dir, int $results, int $bytes): void
{
    $file = zv_address_file($dir);
    if ($file === null) {
        return;  // the share cannot be kept; a learner is not refused for that
    }
    [$count, $stored] = zv_address_usage($file);
    zv_overwrite($file, sprintf('%012d %018d', $count + $results, max(0, $stored + $bytes)));
}

// Whether the client may start one more session in the quiz: a bucket of new_sessions_burst
// sessions per client address, refilled at new_sessions_per_minute. Called under the folder's lock.
function zv_take_new_session(string $dir, array $settings): bool
{
    $clients = $dir . '/.clients';
    if (!zv_guard($clients, true)) {
        return true;  // the limit cannot be kept; a learner is not refused for that
    }
    $file = $clients . '/' . zv_client_key();
    $now = microtime(true);
    $burst = (float) $settings['new_sessions_burst'];
    $tokens = $burst;
    $text = @file_get_contents($file);
    if (is_string($text) && preg_match('/^([0-9.]+) ([0-9.]+)$/D', $text, $m)) {
        $elapsed = max(0.0, $now - (float) $m[2]);
        $tokens = min($burst, (float) $m[1] + $elapsed * $settings['new_sessions_per_minute'] / 60.0);
    }
    if ($tokens < 1.0) {
        return false;
    }
    zv_overwrite($file, sprintf('%020.4F %020.4F', $tokens - 1.0, $now));
    return true;
}

// Every refused attempt (a session refused for one reason) is noted once in ".refusals" of the quiz's
// folder, however often its player stores it: a header of running totals per reason, then one line
// "<time> <reason> <session>" of fixed width per attempt. When the lines grow long the older half is
// dropped; the totals stay, so a compaction never counts an attempt again. A session refused again
// after it left the kept lines counts again. Called under the folder's lock.
const ZV_REFUSAL_CODES = ['full', 'toomany', 'refused'];
const ZV_REFUSALS_HEADER = '/^#totals full=([0-9]{12}) toomany=([0-9]{12}) refused=([0-9]{12})\n/';
const ZV_REFUSALS_HEADER_SIZE = 68;
const ZV_REFUSAL_SIZE = 65;
const ZV_REFUSALS_KEPT = 2000;

function zv_refusals_header(array $totals): string
{
    return sprintf("#totals full=%012d toomany=%012d refused=%012d\n", $totals['full'], $totals['toomany'],
                   $totals['refused']);
}

// The running totals by reason and the kept attempt lines, each [time, reason, session]; a damaged
// record reads as empty.
function zv_read_refusals(string $text): array
{
    $totals = array_fill_keys(ZV_REFUSAL_CODES, 0);
    if (!preg_match(ZV_REFUSALS_HEADER, $text, $m)) {
        return [$totals, []];
    }
    $totals = ['full' => (int) $m[1], 'toomany' => (int) $m[2], 'refused' => (int) $m[3]];
    $lines = [];
    for ($at = ZV_REFUSALS_HEADER_SIZE; $at + ZV_REFUSAL_SIZE <= strlen($text); $at += ZV_REFUSAL_SIZE) {
        $line = substr($text, $at, ZV_REFUSAL_SIZE);
        if (preg_match('/^([0-9]{12}) ([a-z]+) +([A-Za-z0-9_-]+) *\n$/D', $line, $m)) {
            $lines[] = [(int) $m[1], $m[2], $m[3]];
        }
    }
    return [$totals, $lines];
}

function zv_note_refusal(string $dir, string $code, string $session): void
{
    $file = $dir . '/.refusals';
    $handle = @fopen($file, 'c+');
    if ($handle === false) {
        return;
    }
    $text = (string) stream_get_contents($handle);
    [$totals, $lines] = zv_read_refusals($text);
    $line = sprintf("%012d %-10s %-40s\n", time(), $code, $session);
    // A line ends with its reason and session in fixed width, so a match is always a whole line's end.
    if (!isset($totals[$code]) || (strlen($text) > ZV_REFUSALS_HEADER_SIZE
                                    && strpos($text, substr($line, 12), ZV_REFUSALS_HEADER_SIZE) !== false)) {
        fclose($handle);
        return;  // counted when this attempt was first refused (or not a reason the record keeps)
    }
    $totals[$code]++;
    $whole = strlen($text) === ZV_REFUSALS_HEADER_SIZE + count($lines) * ZV_REFUSAL_SIZE;
    if ($whole && count($lines) < ZV_REFUSALS_KEPT) {
        // The line first, then the totals: a write cut short between them undercounts, never counts twice.
        fseek($handle, 0, SEEK_END);
        fwrite($handle, $line);
        fseek($handle, 0);
        fwrite($handle, zv_refusals_header($totals));
        fclose($handle);
        return;
    }
    fclose($handle);
    $kept = array_slice($lines, -intdiv(ZV_REFUSALS_KEPT, 2));
    $text = zv_refusals_header($totals);
    foreach ($kept as [$time, $reason, $id]) {
        $text .= sprintf("%012d %-10s %-40s\n", $time, $reason, $id);
    }
    $text .= $line;
    $temp = $file . '.' . bin2hex(random_bytes(6)) . '.tmp';
    if (@file_put_contents($temp, $text) === strlen($text)) {
        @rename($temp, $file);
    } else {
        @unlink($temp);
    }
}

// The store numbers each result it stores or replaces from a running count of the quiz, under the
// quiz's lock, in ".index" of its folder: a header line with the index's id, then line k (at byte
// k * ZV_INDEX_LINE) "<k> <session>" for the k-th store. A check answers the lines after the number
// the page holds, so it costs what is new and depends on no clock and no listing order. A missing or
// damaged index is made again from the folder under a new id, which sends every page back to 0.
const ZV_INDEX_LINE = 54;

function zv_index_line(int $number, string $session): string
{
    return sprintf("%012d %-40s\n", $number, $session);
}

// The index's id and the numbers it holds when its header reads well, else null. Only whole lines
// count: a check may read while a store appends.
function zv_index_head($handle): ?array
{
    $header = fread($handle, ZV_INDEX_LINE);
    if (!is_string($header) || !preg_match('/^#zvindex ([0-9]{18}) +\n$/D', $header, $m)
        || strlen($header) !== ZV_INDEX_LINE) {
        return null;
    }
    $info = fstat($handle);
    return [$m[1], intdiv((int) $info['size'], ZV_INDEX_LINE) - 1, (int) $info['size']];
}

// Whether the index is whole: its header reads, it ends with a whole line and that line carries the
// last number. Called under the folder's lock.
function zv_index_whole(string $dir): bool
{
    $handle = @fopen($dir . '/.index', 'r');
    if ($handle === false) {
        return false;
    }
    $head = zv_index_head($handle);
    $ok = $head !== null && $head[2] % ZV_INDEX_LINE === 0;
    if ($ok && $head[1] > 0) {
        fseek($handle, $head[2] - ZV_INDEX_LINE);
        $ok = (int) fread($handle, 12) === $head[1];
    }
    fclose($handle);
    return $ok;
}

// Numbers the results the folder holds, oldest first, under a new id. Called under the folder's lock.
function zv_index_rebuild(string $dir): void
{
    $stamps = [];
    foreach (glob($dir . '/*.dat', GLOB_NOSORT) ?: [] as $file) {
        $id = basename($file, '.dat');
        if (preg_match(ZV_SESSION_ID, $id)) {
            $stamps[$id] = (int) @filemtime($file);
        }
    }
    uksort($stamps, function (string $a, string $b) use ($stamps): int {
        return [$stamps[$a], $a] <=> [$stamps[$b], $b];
    });
    $text = str_pad(sprintf('#zvindex %018d', random_int(1, 999999999999999999)), ZV_INDEX_LINE - 1) . "\n";
    $number = 0;
    foreach ($stamps as $id => $stamp) {
        $text .= zv_index_line(++$number, (string) $id);
    }
    $temp = $dir . '/.index.' . bin2hex(random_bytes(6)) . '.tmp';
    if (@file_put_contents($temp, $text) === strlen($text)) {
        @rename($temp, $dir . '/.index');
    } else {
        @unlink($temp);
        @unlink($dir . '/.index');
    }
}

// Gives the session just stored the next number. Called under the folder's lock, after the result
// is in place, so that a check that reads the number finds the result.
// Results stored again and again (a learner's attempt after each question) add a line each: when
// the lines come to many times the results held, the index is made again with one line per result,
// which the pages read once in full.
const ZV_INDEX_LINES_PER_RESULT = 4;
const ZV_INDEX_LINES_SPARE = 10000;

function zv_index_add(string $dir, string $session, int $held): void
{
    $handle = zv_index_whole($dir) ? @fopen($dir . '/.index', 'r+') : false;
    $head = $handle === false ? null : zv_index_head($handle);
    if ($head === null || $head[1] >= ZV_INDEX_LINES_PER_RESULT * $held + ZV_INDEX_LINES_SPARE) {
        if ($handle !== false) {
            fclose($handle);
        }
        zv_index_rebuild($dir);  // numbers the new result with the others
        return;
    }
    fseek($handle, 0, SEEK_END);
    // A write cut short leaves a part line, which the next store finds and numbers everything again.
    fwrite($handle, zv_index_line($head[1] + 1, $session));
    fclose($handle);
}

// The sessions numbered after `after` in the index `index`, each once at its latest number, oldest
// first, at most `cap` of them, the index's id, the number of the last line read and the index's
// last number; everything when the page's index is another one or its number lies past the end.
// The index is made again when missing or damaged.
function zv_index_since(string $dir, int $after, string $index, int $cap): array
{
    for ($attempt = 0; ; $attempt++) {
        $handle = @fopen($dir . '/.index', 'r');
        $head = $handle === false ? null : zv_index_head($handle);
        $from = ($head === null || $head[0] !== $index || $after > $head[1]) ? 0 : $after;
        $sessions = [];
        $number = $from;
        $whole = $head !== null;
        if ($whole && $head[1] > $from) {
            fseek($handle, ($from + 1) * ZV_INDEX_LINE);
            // Read in blocks, so that a long index never sits in memory whole.
            while ($whole && $number < $head[1]) {
                $block = (string) fread($handle, min($head[1] - $number, 20000) * ZV_INDEX_LINE);
                $whole = $block !== '' && strlen($block) % ZV_INDEX_LINE === 0;
                for ($at = 0; $whole && $at < strlen($block); $at += ZV_INDEX_LINE) {
                    $line = substr($block, $at, ZV_INDEX_LINE);
                    $id = rtrim(substr($line, 13, 40));
                    $whole = (int) substr($line, 0, 12) === $number + 1 && $line[53] === "\n"
                        && preg_match(ZV_SESSION_ID, $id);
                    if ($whole) {
                        if (!isset($sessions[$id]) && count($sessions) >= $cap) {
                            break 2;  // a full page: the next one starts after this line's number
                        }
                        unset($sessions[$id]);  // listed once, at its latest number
                        $sessions[$id] = ++$number;
                    }
                }
            }
        }
        if ($handle !== false) {
            fclose($handle);
        }
        if ($whole || $attempt > 0) {
            return [$sessions, $head === null ? '0' : $head[0], $number, $whole ? $head[1] : $number];
        }
        // Missing or damaged: made again, unless another request did so meanwhile.
        $lock = @fopen($dir . '/.lock', 'c');
        if ($lock === false || !flock($lock, LOCK_EX)) {
            return [[], '0', 0, 0];
        }
        $handle = @fopen($dir . '/.index', 'r');
        $now = $handle === false ? null : zv_index_head($handle);
        if ($handle !== false) {
            fclose($handle);
        }
        if ($now === null || $head === null || $now[0] === $head[0]) {
            zv_index_rebuild($dir);
        }
        flock($lock, LOCK_UN);
        fclose($lock);
    }
}

// Refuses a result for good. The player reads only answers with HTTP 200, so the refusal goes with
// 200 and "status=error": the learner's page tells the learner and offers the result as a file.
// The session is the request's own, validated by zv_store before any refusal.
function zv_refuse(string $dir, $lock, string $code): void
{
    zv_note_refusal($dir, $code, (string) zv_param('session'));
    flock($lock, LOCK_UN);
    fclose($lock);
    zv_answer(200, 'status=error&code=' . $code);
}

// What a result may hold, as the player writes it. Each field of "general" at most once, its text of a
// kind and at most this many bytes as sent (entities included); any other element is refused.
const ZV_GENERAL_FIELDS = [
    'quizid' => ['id', 64],
    'session' => ['id', 40],
    'title' => ['text', 4096],
    'revision' => ['number', 32],
    'user' => ['text', 1024],
    'custom' => ['text', 1024],
    'status' => ['status', 16],
    'userpoints' => ['number', 32],
    'passingpoints' => ['number', 32],
    'maxpoints' => ['number', 32],
    'userscore' => ['number', 32],
    'passingscore' => ['number', 32],
    'timeelapsed' => ['text', 64],
    'timestamp' => ['text', 64],
];
// The fields of an "interaction"; "answers" and "userresponse" are checked on their own.
const ZV_INTERACTION_FIELDS = [
    'id' => ['id', 12],
    'type' => ['type', 8],
    'result' => ['verdict', 16],
    'points' => ['number', 32],
];
// A typed answer ("userresponse" text) and the answers of a question the quiz description does not list.
const ZV_MAX_TYPED_ANSWER = 4096;
const ZV_MAX_ANSWERS = 100;
const ZV_TEXT_KINDS = [
    'id' => '/^[A-Za-z0-9_-]*$/D',
    'text' => '/^(?:[^<&]|&(?:amp|lt|gt|quot|apos|#[0-9]{1,7}|#x[0-9A-Fa-f]{1,6});)*$/D',
    // As the Reports page reads a figure: empty for none, "," taken for ".".
    'number' => '/^(?:[+-]?(?:[0-9]+(?:[.,][0-9]+)?(?:e[+-]?[0-9]+)?|Infinity)|NaN|)$/Di',
    'status' => '/^(?:In Progress|passed|failed)$/Di',
    'type' => '/^(?:tf|mc|mr|wb|ed|mdd|odd|cz)$/D',
    'verdict' => '/^(?:correct|wrong|incomplete)$/D',
];
// Elements nest no deeper than quiz, interactions, interaction, answers, answer.
const ZV_MAX_DEPTH = 5;

// The result's elements as a tree of ['name', 'attrs' => [name => value], 'children', 'text'], or null
// when it is anything but plain elements, attributes in double quotes and text (no comments, CDATA,
// declarations after the first line, text beside child elements, nesting past ZV_MAX_DEPTH).
function zv_result_tree(string $result): ?array
{
    if (!preg_match('/^\s*(?:<\?xml[^>]*\?>\s*)?/', $result, $m)) {
        return null;
    }
    $at = strlen($m[0]);
    $root = ['name' => '', 'attrs' => [], 'children' => [], 'text' => ''];
    $stack = [$root];
    $length = strlen($result);
    while ($at < $length) {
        if (!preg_match('/\G(?:<(\/?)([a-z]+)((?:\s+[a-z]+="[^"<]*")*)\s*(\/?)>|([^<]+))/', $result, $m, 0, $at)) {
            return null;
        }
        $at += strlen($m[0]);
        $top = count($stack) - 1;
        if (isset($m[5]) && $m[5] !== '') {
            $stack[$top]['text'] .= $m[5];
            continue;
        }
        if ($m[1] === '/') {
            if ($top === 0 || $stack[$top]['name'] !== $m[2] || $m[3] !== '' || $m[4] !== '') {
                return null;
            }
            $done = array_pop($stack);
            $stack[$top - 1]['children'][] = $done;
            continue;
        }
        preg_match_all('/\s+([a-z]+)="([^"<]*)"/', $m[3], $pairs, PREG_SET_ORDER);
        $attrs = [];
        foreach ($pairs as $pair) {
            if (isset($attrs[$pair[1]])) {
                return null;
            }
            $attrs[$pair[1]] = $pair[2];
        }
        $element = ['name' => $m[2], 'attrs' => $attrs, 'children' => [], 'text' => ''];
        if ($m[4] === '/') {
            $stack[$top]['children'][] = $element;
        } elseif ($top >= ZV_MAX_DEPTH) {
            return null;
        } else {
            $stack[] = $element;
        }
    }
    if (count($stack) !== 1 || trim($stack[0]['text']) !== '' || count($stack[0]['children']) !== 1) {
        return null;
    }
    return $stack[0]['children'][0];
}

// Whether an element holds text of a kind within a length, and nothing else.
function zv_text_of_kind(array $element, string $kind, int $bytes): bool
{
    return $element['attrs'] === [] && $element['children'] === [] && strlen($element['text']) <= $bytes
        && preg_match(ZV_TEXT_KINDS[$kind], trim($element['text'])) === 1;
}

// Whether an element holds only child elements (blanks between them), each a field of the list at
// most once; the fields found by name.
function zv_fields(array $element, array $fields, ?array &$found): bool
{
    $found = [];
    if ($element['attrs'] !== [] || trim($element['text']) !== '') {
        return false;
    }
    foreach ($element['children'] as $child) {
        $name = $child['name'];
        if (!isset($fields[$name]) || isset($found[$name])) {
            return false;
        }
        $found[$name] = $child;
    }
    return true;
}

// The "answers" of one interaction: only empty "answer" elements with the attributes the player
// writes, naming answers of the question (when the quiz description lists them), at most as many as
// the question has.
function zv_answers_of_question(array $answers, ?array $known): bool
{
    if ($answers['attrs'] !== [] || trim($answers['text']) !== ''
        || count($answers['children']) > ($known === null ? ZV_MAX_ANSWERS : count($known))) {
        return false;
    }
    $known = $known === null ? null : array_flip(array_map('strval', $known));
    foreach ($answers['children'] as $answer) {
        if ($answer['name'] !== 'answer' || $answer['children'] !== [] || $answer['text'] !== '') {
            return false;
        }
        foreach ($answer['attrs'] as $name => $value) {
            $ok = match ($name) {
                'id' => $known === null ? preg_match('/^[0-9]{1,10}$/D', $value) === 1 : isset($known[$value]),
                'userresponse' => $value === 'y' || $value === 'n',
                'idc' => preg_match('/^[0-9]{0,10}$/D', $value) === 1,
                default => false,
            };
            if (!$ok) {
                return false;
            }
        }
    }
    return true;
}

// A "userresponse": the typed text of a fill-in question, or the point clicked on a picture.
function zv_user_response(array $response): bool
{
    if ($response['attrs'] === []) {
        return zv_text_of_kind($response, 'text', ZV_MAX_TYPED_ANSWER);
    }
    return count($response['attrs']) === 2 && $response['children'] === [] && trim($response['text']) === ''
        && preg_match('/^-?[0-9]{1,7}$/D', $response['attrs']['x'] ?? '') === 1
        && preg_match('/^-?[0-9]{1,7}$/D', $response['attrs']['y'] ?? '') === 1;
}

// Whether the result is one the deployed quiz can produce: a "quiz" document of a "general" element
// with the player's fields and an "interactions" element, each field within its bounds. With the quiz's
// description, the result carries the quiz's id and its interactions name each a listed question at
// most once, with that question's answers; a quiz deployed without a description takes any
// interactions.
function zv_result_of_quiz(string $result, string $quizId, ?array $quiz): bool
{
    $tree = zv_result_tree($result);
    if ($tree === null || $tree['name'] !== 'quiz' || $tree['attrs'] !== [] || trim($tree['text']) !== ''
        || count($tree['children']) !== 2 || $tree['children'][0]['name'] !== 'general'
        || $tree['children'][1]['name'] !== 'interactions') {
        return false;
    }
    [$general, $interactions] = $tree['children'];
    $bounds = ZV_GENERAL_FIELDS;
    // The quiz's own title may be longer than the bound every quiz has.
    if (is_int($quiz['title_bytes'] ?? null)) {
        $bounds['title'][1] = max($bounds['title'][1], $quiz['title_bytes']);
    }
    if (!zv_fields($general, $bounds, $fields)) {
        return false;
    }
    foreach ($fields as $name => $field) {
        if (!zv_text_of_kind($field, ...$bounds[$name])) {
            return false;
        }
    }
    if ($quiz === null) {
        return true;
    }
    if (trim($fields['quizid']['text'] ?? '') !== $quizId) {
        return false;
    }
    $known = array_flip(array_map('strval', $quiz['questions']));
    $answers = is_array($quiz['answers'] ?? null) ? $quiz['answers'] : [];
    if ($interactions['attrs'] !== [] || trim($interactions['text']) !== ''
        || count($interactions['children']) > count($known)) {
        return false;
    }
    $seen = [];
    foreach ($interactions['children'] as $item) {
        if ($item['name'] !== 'interaction'
            || !zv_fields($item, ZV_INTERACTION_FIELDS + ['answers' => 1, 'userresponse' => 1], $parts)
            || !isset($parts['id'])) {
            return false;
        }
        foreach (ZV_INTERACTION_FIELDS as $name => $bounds) {
            if (isset($parts[$name]) && !zv_text_of_kind($parts[$name], ...$bounds)) {
                return false;
            }
        }
        $id = trim($parts['id']['text']);
        if (!isset($known[$id]) || isset($seen[$id])) {
            return false;
        }
        $seen[$id] = true;
        $questionAnswers = is_array($answers[$id] ?? null) ? $answers[$id] : null;
        if (isset($parts['answers']) && !zv_answers_of_question($parts['answers'], $questionAnswers)) {
            return false;
        }
        if (isset($parts['userresponse']) && !zv_user_response($parts['userresponse'])) {
            return false;
        }
    }
    return true;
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
    $settings = zv_settings();

    $dir = zv_quiz_folder($quizId, true);
    if ($dir === null) {
        zv_fail(500, 'storage');
    }
    $file = $dir . '/' . $session . '.dat';
    $lock = @fopen($dir . '/.lock', 'c');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        zv_fail(500, 'storage');
    }
    if (!zv_result_of_quiz($result, $quizId, zv_deployed_quiz($quizId))) {
        zv_refuse($dir, $lock, 'refused');
    }
    $oldSize = null;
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
        $oldSize = strlen($old);
    }
    [$count, $bytes] = zv_totals($dir);
    // Replacing a result "In Progress" counts the new size in place of the old.
    $newCount = $oldSize === null ? $count + 1 : $count;
    $newBytes = $bytes - ($oldSize ?? 0) + strlen($result);
    if ($newCount > $settings['max_results_per_quiz'] || $newBytes > $settings['max_bytes_per_quiz']) {
        zv_refuse($dir, $lock, 'full');
    }
    $addedResults = $oldSize === null ? 1 : 0;
    $addedBytes = strlen($result) - ($oldSize ?? 0);
    if (!zv_address_share_allows($dir, $settings, $addedResults, $addedBytes)) {
        zv_refuse($dir, $lock, 'toomany');
    }
    if ($oldSize === null && !zv_take_new_session($dir, $settings)) {
        zv_refuse($dir, $lock, 'toomany');
    }
    $temp = $dir . '/.' . $session . '.' . bin2hex(random_bytes(6)) . '.tmp';
    $ok = @file_put_contents($temp, $result) === strlen($result) && @rename($temp, $file);
    if ($ok) {
        zv_write_totals($dir, $newCount, $newBytes);
        zv_address_share_add($dir, $addedResults, $addedBytes);
        zv_index_add($dir, $session, $newCount);
    } else {
        @unlink($temp);
    }
    flock($lock, LOCK_UN);
    fclose($lock);
    if (!$ok) {
        zv_fail(500, 'storage');
    }
    zv_answer(200, 'status=ok');
}

// A check names the sessions stored or replaced since the page's last round. A page sends `after`,
// the last number of the index it read (0 at first) with `index`, that index's id; the answer lists
// the sessions numbered after it (each <s> with its number n) and <last n= index=/> to send next
// time, and the running totals of refused attempts by reason. A page of the version before sends
// `since` (a time) instead and gets the sessions stored at that second or later from the folder, as
// it always did. Both answers carry the server's own time (<now>).
function zv_check(): void
{
    $quizId = zv_id('quizid', ZV_QUIZ_ID);
    zv_require_key($quizId);
    $since = zv_param('since');
    $after = zv_param('after');
    $index = zv_param('index');
    if (($since !== null && $since !== '' && !preg_match('/^[0-9]{1,12}$/D', $since))
        || ($after !== null && !preg_match('/^[0-9]{1,12}$/D', $after))
        || ($index !== null && $index !== '' && !preg_match('/^[0-9]{1,18}$/D', $index))) {
        zv_fail(400, 'badrequest');
    }
    $dir = zv_quiz_folder($quizId, false);
    // The answer begins "<q>" as it always did; readers that know no <now> or <refused> pass them by.
    $xml = '<q><now t="' . time() . '"/>';
    if ($after !== null) {
        $xml .= zv_check_numbered($dir, (int) $after, (string) $index);
    } else {
        $xml .= zv_check_by_time($dir, ($since === null || $since === '') ? 0 : (int) $since);
    }
    zv_answer(200, $xml . '</q>', 'text/xml');
}

function zv_check_numbered(?string $dir, int $after, string $index): string
{
    [$sessions, $id, $last, $end] = $dir === null ? [[], '0', 0, 0]
        : zv_index_since($dir, $after, $index, zv_settings()['max_check_sessions']);
    $xml = '<last n="' . $last . '" index="' . $id . '" end="' . $end . '"/>';
    foreach ($sessions as $session => $number) {
        $xml .= '<s n="' . $number . '">' . $session . '</s>';
    }
    $text = $dir === null ? '' : (string) @file_get_contents($dir . '/.refusals', false, null, 0,
                                                              ZV_REFUSALS_HEADER_SIZE);
    foreach (zv_read_refusals($text)[0] as $code => $total) {
        $xml .= '<refusals code="' . $code . '" total="' . $total . '"/>';
    }
    return $xml;
}

// The version before's check: the folder's sessions with the time each was last stored (t) and a
// version (v) that tells two results stored in the same second apart, those stored at `since` or
// later, and the refused attempts from then on, one <refused> per second and reason.
function zv_check_by_time(?string $dir, int $since): string
{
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
    $xml = '';
    foreach ($sessions as $id => [$stamp, $version]) {
        $xml .= '<s t="' . $stamp . '" v="' . $version . '">' . $id . '</s>';
    }
    $refused = [];
    [, $lines] = zv_read_refusals($dir === null ? '' : (string) @file_get_contents($dir . '/.refusals'));
    foreach ($lines as [$time, $code, $session]) {
        if ($time >= $since) {
            $refused[$time . ' ' . $code] = ($refused[$time . ' ' . $code] ?? 0) + 1;
        }
    }
    foreach ($refused as $key => $n) {
        [$time, $code] = explode(' ', $key);
        $xml .= '<refused t="' . $time . '" code="' . $code . '" n="' . $n . '"/>';
    }
    return $xml;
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

<?php
// Results store of a published quiz: the player stores results here and the Reports page fetches them.
// Requests and answers are described in PROTOCOL.md of the program's PHP folder.
declare(strict_types=1);

// Stored results are text from quiz takers: no browser may run them as a page of this site.
const ZV_ANSWER_HEADERS = ['Cache-Control: no-store', 'X-Content-Type-Options: nosniff',
                           "Content-Security-Policy: default-src 'none'; sandbox"];
require_once __DIR__ . '/zv_answer.php';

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

function zv_quiz_folder(string $quizId, bool $create): ?string
{
    // The folder beside the script is not listed either.
    $data = ($create && !zv_guard(__DIR__, false)) ? null : zv_data_folder('results-', $create);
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

// Every refused attempt (a session refused for one reason) is noted once in ".refusals" of the quiz's
// folder, however often its player stores it: a header of running totals per reason, then one line
// "<time> <reason> <session> <address>" of fixed width per attempt, the address a part of the client's
// key. When the lines grow long, about half of them are dropped, the oldest of the addresses that hold
// the most first: one address refused again and again drops its own lines, not other learners'. The
// totals stay, so a compaction never counts an attempt again. A session refused again after it left
// the kept lines counts again. Called under the folder's lock.
const ZV_REFUSAL_CODES = ['full', 'toomany', 'refused'];
const ZV_REFUSALS_HEADER = '/^#totals full=([0-9]{12}) toomany=([0-9]{12}) refused=([0-9]{12})\n/';
const ZV_REFUSALS_HEADER_SIZE = 68;
const ZV_REFUSAL_SIZE = 82;
// Lines of earlier versions, without the address; read, and written anew at the next compaction.
const ZV_REFUSAL_SIZE_BEFORE = 65;
const ZV_REFUSALS_KEPT = 2000;

function zv_refusals_header(array $totals): string
{
    return sprintf("#totals full=%012d toomany=%012d refused=%012d\n", $totals['full'], $totals['toomany'],
                   $totals['refused']);
}

function zv_refusal_line(int $time, string $code, string $session, string $address): string
{
    return sprintf("%012d %-10s %-40s %16s\n", $time, $code, $session, $address);
}

// The running totals by reason, the kept attempt lines, each [time, reason, session, address], and
// whether the record is whole and of this version (lines may be added to it); a damaged record reads as
// empty.
function zv_read_refusals(string $text): array
{
    $totals = array_fill_keys(ZV_REFUSAL_CODES, 0);
    if (!preg_match(ZV_REFUSALS_HEADER, $text, $m)) {
        return [$totals, [], false];
    }
    $totals = ['full' => (int) $m[1], 'toomany' => (int) $m[2], 'refused' => (int) $m[3]];
    $before = strlen($text) > ZV_REFUSALS_HEADER_SIZE + ZV_REFUSAL_SIZE_BEFORE - 1
        && $text[ZV_REFUSALS_HEADER_SIZE + ZV_REFUSAL_SIZE_BEFORE - 1] === "\n";
    $size = $before ? ZV_REFUSAL_SIZE_BEFORE : ZV_REFUSAL_SIZE;
    $pattern = $before ? '/^([0-9]{12}) ([a-z]+) +([A-Za-z0-9_-]+) *()\n$/D'
                       : '/^([0-9]{12}) ([a-z]+) +([A-Za-z0-9_-]+) +([0-9a-f]*)\n$/D';
    $lines = [];
    for ($at = ZV_REFUSALS_HEADER_SIZE; $at + $size <= strlen($text); $at += $size) {
        if (preg_match($pattern, substr($text, $at, $size), $m)) {
            $lines[] = [(int) $m[1], $m[2], $m[3], $m[4]];
        }
    }
    $whole = !$before && strlen($text) === ZV_REFUSALS_HEADER_SIZE + count($lines) * ZV_REFUSAL_SIZE;
    return [$totals, $lines, $whole];
}

// The newest lines, at most `room`, each address keeping as many as the room gives every address
// alike, an address with fewer lines keeping all of them.
function zv_refusals_fair_share(array $lines, int $room): array
{
    $counts = array_values(array_count_values(array_map(fn(array $line): string => $line[3], $lines)));
    sort($counts);
    $cap = PHP_INT_MAX;
    foreach ($counts as $i => $count) {
        $share = intdiv($room, count($counts) - $i);
        if ($count > $share) {
            $cap = $share;
            break;
        }
        $room -= $count;
    }
    $kept = [];
    $taken = [];
    for ($i = count($lines) - 1; $i >= 0; $i--) {
        $address = $lines[$i][3];
        $taken[$address] = ($taken[$address] ?? 0) + 1;
        if ($taken[$address] <= $cap) {
            $kept[] = $lines[$i];
        }
    }
    return array_reverse($kept);
}

function zv_note_refusal(string $dir, string $code, string $session): void
{
    $file = $dir . '/.refusals';
    $handle = @fopen($file, 'c+');
    if ($handle === false) {
        return;
    }
    $text = (string) stream_get_contents($handle);
    [$totals, $lines, $whole] = zv_read_refusals($text);
    $line = zv_refusal_line(time(), $code, $session, substr(zv_client_key(), 0, 16));
    // The reason and session in fixed width between blanks: a match is always that part of a whole line
    // (of an earlier version, too, which ends with the session).
    $kept = strlen($text) > ZV_REFUSALS_HEADER_SIZE
        && (strpos($text, substr($line, 12, 53), ZV_REFUSALS_HEADER_SIZE) !== false
            || strpos($text, substr($line, 12, 52) . "\n", ZV_REFUSALS_HEADER_SIZE) !== false);
    if (!isset($totals[$code]) || $kept) {
        fclose($handle);
        return;  // counted when this attempt was first refused (or not a reason the record keeps)
    }
    $totals[$code]++;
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
    $text = zv_refusals_header($totals);
    foreach (zv_refusals_fair_share($lines, intdiv(ZV_REFUSALS_KEPT, 2) - 1) as [$time, $reason, $id, $address]) {
        $text .= zv_refusal_line($time, $reason, $id, $address);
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
    // A new attempt refused as not of the quiz takes one from its address's bucket of new attempts, as a
    // stored one does, and an address whose bucket is empty is refused before its result is read: one
    // address sending big results the quiz cannot produce spends no more of the server than its share.
    // The rest is judged before the quiz's lock: reading a big result takes long, and other learners'
    // stores wait for nothing but the lock.
    $spent = !is_file($file) && (zv_new_sessions_left($dir, $settings) ?? 1.0) < 1.0;
    $ofQuiz = !$spent && zv_result_of_quiz($result, $quizId, zv_deployed_quiz($quizId));
    $lock = @fopen($dir . '/.lock', 'c');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        zv_fail(500, 'storage');
    }
    if ($spent) {
        zv_refuse($dir, $lock, 'toomany');
    }
    if (!$ofQuiz) {
        if (!is_file($file)) {
            zv_take_new_session($dir, $settings);
        }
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
    $refusal = zv_limits_refuse($dir, $dir . '/*.dat', $settings, $settings['max_results_per_quiz'], $oldSize,
                                strlen($result), $count);
    if ($refusal !== null) {
        zv_refuse($dir, $lock, $refusal);
    }
    $temp = $dir . '/.' . $session . '.' . bin2hex(random_bytes(6)) . '.tmp';
    $ok = @file_put_contents($temp, $result) === strlen($result) && @rename($temp, $file);
    if ($ok) {
        zv_count_result($dir, $count);
        zv_index_add($dir, $session, $count['results']);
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

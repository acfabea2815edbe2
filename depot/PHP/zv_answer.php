<?php
// How the server scripts answer, and the rules those that take results share: their limits, the
// client address they count by and the judge of a result. Each script requires this file from its own
// folder, so the export delivers it beside every one of them, and names in ZV_ANSWER_HEADERS the headers
// its answers carry after their type.
declare(strict_types=1);

// Ends the request: the status, the body as UTF-8 text of the given type, then the script's own headers.
function zv_answer(int $http, string $body, string $type = 'text/plain'): void
{
    http_response_code($http);
    header('Content-Type: ' . $type . '; charset=utf-8');
    foreach (ZV_ANSWER_HEADERS as $header) {
        header($header);
    }
    echo $body;
    exit;
}

// Ends the request with the error answer of PROTOCOL.md: "status=error&code=" and the reason's code.
function zv_fail(int $http, string $code): void
{
    zv_answer($http, 'status=error&code=' . $code);
}

// The most a result may take, as sent.
const ZV_MAX_RESULT = 524288;
// The limits of the scripts that take results (the store, reportscore.php and sendemail.php) when
// "settings.php" beside the script does not set them. The export deploys that file with the store
// once and later exports and uploads keep it, so the author raises a limit there; beside the other
// two scripts the author may put one of the same form.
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
    // The most results of one quiz sendemail.php mails, one per attempt: the author's mailbox is
    // smaller than the store.
    'max_mails_per_quiz' => 5000,
    // The most sessions one check answer of the store lists: a page asks for the rest after the last
    // one listed.
    'max_check_sessions' => 100000,
];
const ZV_QUIZ_ID = '/^[A-Za-z0-9_-]{1,64}$/D';
const ZV_SESSION_ID = '/^[A-Za-z0-9_-]{1,40}$/D';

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

// The number and bytes of the results a quiz holds, kept in ".totals" of its folder `dir` so that a
// store costs the same however many results the quiz holds; counted again from the files `pattern`
// (a glob) names when that file is missing or damaged. Called under the folder's lock.
function zv_totals(string $dir, string $pattern): array
{
    $text = @file_get_contents($dir . '/.totals');
    if (is_string($text) && preg_match('/^([0-9]{12}) ([0-9]{18})\n$/D', $text, $m)) {
        return [(int) $m[1], (int) $m[2]];
    }
    $count = 0;
    $bytes = 0;
    foreach (glob($pattern, GLOB_NOSORT) ?: [] as $stored) {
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

// The new sessions the client's address may still start in the quiz: a bucket of new_sessions_burst
// sessions per address, refilled at new_sessions_per_minute; null when the bucket cannot be kept.
// `file` and `now` are what zv_take_new_session writes back.
function zv_new_sessions_left(string $dir, array $settings, ?string &$file = null, ?float &$now = null): ?float
{
    $clients = $dir . '/.clients';
    if (!zv_guard($clients, true)) {
        return null;
    }
    $file = $clients . '/' . zv_client_key();
    $now = microtime(true);
    $burst = (float) $settings['new_sessions_burst'];
    $text = @file_get_contents($file);
    if (!is_string($text) || !preg_match('/^([0-9.]+) ([0-9.]+)$/D', $text, $m)) {
        return $burst;
    }
    $elapsed = max(0.0, $now - (float) $m[2]);
    return min($burst, (float) $m[1] + $elapsed * $settings['new_sessions_per_minute'] / 60.0);
}

// Whether the client may start one more session in the quiz, taking it from its address's bucket.
// Called under the folder's lock.
function zv_take_new_session(string $dir, array $settings): bool
{
    $tokens = zv_new_sessions_left($dir, $settings, $file, $now);
    if ($tokens === null) {
        return true;  // the limit cannot be kept; a learner is not refused for that
    }
    if ($tokens < 1.0) {
        return false;
    }
    zv_overwrite($file, sprintf('%020.4F %020.4F', $tokens - 1.0, $now));
    return true;
}

// The data folder of one kind beside the script: `prefix` ("results-", "reports-", "mails-") and a random
// part, so that what it holds cannot be fetched by guessing a URL. It is made under a lock, so that two
// first results arriving together end up in the same folder.
function zv_data_folder(string $prefix, bool $create): ?string
{
    $find = function () use ($prefix): ?string {
        $found = glob(__DIR__ . '/' . $prefix . '*', GLOB_ONLYDIR);
        if (!$found) {
            return null;
        }
        sort($found);
        return $found[0];
    };
    $dir = $find();
    if ($dir !== null || !$create) {
        return $dir;
    }
    $lock = @fopen(__DIR__ . '/.' . $prefix . 'lock', 'c');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        return null;
    }
    $dir = $find();
    if ($dir === null) {
        $dir = __DIR__ . '/' . $prefix . bin2hex(random_bytes(16));
        if (!zv_guard($dir, true)) {
            $dir = null;
        }
    }
    flock($lock, LOCK_UN);
    fclose($lock);
    return $dir;
}

// Whether a quiz, its counts kept in the folder `books`, may take a result of `size` bytes from this
// client, in place of one of `oldSize` bytes or as a new attempt (null): null when it may, else the
// refusal's code, "full" past the quiz's `max_results` or max_bytes_per_quiz, "toomany" past the
// address's share or its new attempts. The results are the files `pattern` names. On null, `count`
// holds what to pass to zv_count_result once the result is kept. Called under the quiz's lock.
function zv_limits_refuse(string $books, string $pattern, array $settings, int $maxResults, ?int $oldSize,
                          int $size, ?array &$count): ?string
{
    [$results, $bytes] = zv_totals($books, $pattern);
    // Replacing a result "In Progress" counts the new size in place of the old.
    $count = ['results' => $oldSize === null ? $results + 1 : $results, 'bytes' => $bytes - ($oldSize ?? 0) + $size,
              'added' => $oldSize === null ? 1 : 0, 'grown' => $size - ($oldSize ?? 0)];
    if ($count['results'] > $maxResults || $count['bytes'] > $settings['max_bytes_per_quiz']) {
        return 'full';
    }
    if (!zv_address_share_allows($books, $settings, $count['added'], $count['grown'])) {
        return 'toomany';
    }
    if ($oldSize === null && !zv_take_new_session($books, $settings)) {
        return 'toomany';
    }
    return null;
}

// Counts a result zv_limits_refuse let in, once it is kept. Called under the quiz's lock.
function zv_count_result(string $books, array $count): void
{
    zv_write_totals($books, $count['results'], $count['bytes']);
    zv_address_share_add($books, $count['added'], $count['grown']);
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
    'status' => '/^(?:In Progress|passed|failed)$/Di',
    'type' => '/^(?:tf|mc|mr|wb|ed|mdd|odd|cz)$/D',
    'verdict' => '/^(?:correct|wrong|incomplete)$/D',
];
// Elements nest no deeper than quiz, interactions, interaction, answers, answer.
const ZV_MAX_DEPTH = 5;
// The player writes no blanks between elements or inside tags; a tool that lays a result out writes a
// line break and an indent. A longer run is padding, which would let a result of the quiz take the
// size of the largest any result may have.
const ZV_MAX_BLANKS = 64;

// The text of the first element `name` in a result, or a stored one, without the blanks around it and with
// its entities decoded; null when it has none. A quick look at one field, without judging the whole result.
function zv_element_text(string $xml, string $name): ?string
{
    if (!preg_match('/<' . $name . '(?:\s[^>]*)?>([^<]*)<\/' . $name . '>/', $xml, $m)) {
        return null;
    }
    return html_entity_decode(trim($m[1]), ENT_QUOTES | ENT_XML1, 'UTF-8');
}

// The result's elements as a tree of ['name', 'attrs' => [name => value], 'children', 'text'], or null
// when it is anything but plain elements, attributes in double quotes and text (no NUL byte, comments, CDATA,
// declarations after the first line, text beside child elements, nesting past ZV_MAX_DEPTH, a run of
// blanks longer than ZV_MAX_BLANKS between elements or in a tag). Blanks are refused where they are
// met, before the rest is read.
function zv_result_tree(string $result): ?array
{
    $blanks = '\s{0,' . ZV_MAX_BLANKS . '}';
    // The import's reader takes a NUL byte for the end of the text.
    if (strpos($result, "\0") !== false
        || !preg_match('/^' . $blanks . '(?:<\?xml[^>]{0,256}\?>' . $blanks . ')?/', $result, $m)) {
        return null;
    }
    $token = '/\G(?:<(\/?)([a-z]+)((?:\s{1,' . ZV_MAX_BLANKS . '}[a-z]+="[^"<]*")*)' . $blanks . '(\/?)>|([^<]+))/';
    $at = strlen($m[0]);
    $root = ['name' => '', 'attrs' => [], 'children' => [], 'text' => ''];
    $stack = [$root];
    $length = strlen($result);
    while ($at < $length) {
        if (!preg_match($token, $result, $m, 0, $at)) {
            return null;
        }
        $at += strlen($m[0]);
        $top = count($stack) - 1;
        if (isset($m[5]) && $m[5] !== '') {
            if (strlen($m[5]) > ZV_MAX_BLANKS && trim($m[5]) === '') {
                return null;
            }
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

// A figure as the Reports page imports it: the text without the bytes up to the space around it, ","
// taken for ".", then an optional sign, digits with at most one point (one digit at least) and an
// optional exponent; its value the nearest double, truncated toward zero, within 32 bits. Empty reads as
// none (-1). A value a double cannot hold is none either: too large, or too small to differ from zero
// though its digits are not all zeros. Null when the import refuses the text.
function zv_number_value(string $text): ?int
{
    $text = str_replace(',', '.', trim($text, "\x00..\x20"));
    if ($text === '') {
        return -1;
    }
    if (!preg_match('/^[+-]?((?:[0-9]+\.?[0-9]*|\.[0-9]+))(?:[eE][+-]?[0-9]+)?$/D', $text, $m)) {
        return null;
    }
    $value = (float) $text;
    if (!is_finite($value) || ($value == 0.0 && strpbrk($m[1], '123456789') !== false)) {
        return null;
    }
    $value = $value < 0 ? ceil($value) : floor($value);
    return $value >= -2147483648.0 && $value <= 2147483647.0 ? (int) $value : null;
}

// A question id as the Reports page imports it: the text without the bytes up to the space around it,
// an optional sign and digits, within 32 bits.
function zv_whole_number(string $text): ?int
{
    $text = trim($text, "\x00..\x20");
    return preg_match('/^[+-]?[0-9]+$/D', $text) === 1 ? zv_number_value($text) : null;
}

// Whether an element holds text of a kind within a length, and nothing else.
function zv_text_of_kind(array $element, string $kind, int $bytes): bool
{
    if ($element['attrs'] !== [] || $element['children'] !== [] || strlen($element['text']) > $bytes) {
        return false;
    }
    if ($kind === 'number') {
        return zv_number_value($element['text']) !== null;
    }
    return preg_match(ZV_TEXT_KINDS[$kind], trim($element['text'])) === 1;
}

// The first element of a name below an element, depth first in document order, as the import finds it.
function zv_first_below(array $element, string $name): ?array
{
    foreach ($element['children'] as $child) {
        $found = $child['name'] === $name ? $child : zv_first_below($child, $name);
        if ($found !== null) {
            return $found;
        }
    }
    return null;
}

// Whether the Reports page imports the question ids of a result: in a result taken in the quiz (its
// revision other than 0), of each element in "interactions", the first "id" below it must be a question
// id (zv_whole_number) when a "result" is below it too.
function zv_question_ids_importable(array $fields, array $interactions): bool
{
    if (isset($fields['revision']) && zv_number_value($fields['revision']['text']) === 0) {
        return true;
    }
    foreach ($interactions['children'] as $item) {
        $id = zv_first_below($item, 'id');
        if ($id !== null && zv_first_below($item, 'result') !== null && zv_whole_number($id['text']) === null) {
            return false;
        }
    }
    return true;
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
// with the player's fields and an "interactions" element, each field within its bounds, carrying the
// quiz's id as it is, and with the figures and question ids the Reports page imports: a result the store
// takes must not be one the page drops. With the quiz's description, its interactions name each a listed
// question at most once, with that question's answers; a quiz deployed without a description takes any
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
    // The Reports page imports a result only with its quiz's id exactly, and with every figure and question
    // id it reads.
    if (($fields['quizid']['text'] ?? null) !== $quizId || !zv_question_ids_importable($fields, $interactions)) {
        return false;
    }
    if ($quiz === null) {
        return true;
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

// For the scripts that read the quiz and session ids from the result (reportscore.php, sendemail.php): ends
// the request unless both are ids ("badid"), the quiz was deployed beside the script ("denied": any other id
// would let anyone fill the server or a mailbox) and the result is one that quiz can produce ("refused", with
// HTTP 200 as every refusal for good). Judged before the script takes any lock.
function zv_require_result_of_deployed_quiz(string $result, string $quizId, string $session): void
{
    if (!preg_match(ZV_QUIZ_ID, $quizId) || !preg_match(ZV_SESSION_ID, $session)) {
        zv_fail(400, 'badid');
    }
    $quiz = zv_deployed_quiz($quizId);
    if ($quiz === null) {
        zv_fail(403, 'denied');
    }
    if (!zv_result_of_quiz($result, $quizId, $quiz)) {
        zv_answer(200, 'status=error&code=refused');
    }
}

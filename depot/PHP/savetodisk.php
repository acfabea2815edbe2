<?php
// The finish page's "Save" button: hands the test-taker's result back as a result file (".qresult", the
// Base64 text of the result XML) to download; the quiz's author opens it on the Reports page.
declare(strict_types=1);

const ZV_ANSWER_HEADERS = [];
require_once __DIR__ . '/zv_answer.php';

if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
    zv_fail(405, 'badrequest');
}
$result = $_POST['result'] ?? null;
if (!is_string($result) || trim($result) === '' || strpos($result, '<general') === false) {
    zv_fail(400, 'badrequest');
}
if (strlen($result) > ZV_MAX_RESULT) {
    zv_fail(413, 'toolarge');
}

// The file name never comes from the request as such: only a valid session id goes into it.
$session = $_POST['session'] ?? '';
$name = is_string($session) && preg_match('/^[A-Za-z0-9_-]{1,40}$/D', $session)
    ? 'quizresult-' . $session . '.qresult'
    : 'quizresult.qresult';

$body = base64_encode($result);
header('Content-Type: application/octet-stream');
header('Content-Disposition: attachment; filename="' . $name . '"');
header('Content-Length: ' . strlen($body));
header('Cache-Control: no-store');
header('X-Content-Type-Options: nosniff');
echo $body;

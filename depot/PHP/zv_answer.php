<?php
// How the server scripts answer. Each script requires this file from its own folder, so the export delivers it
// beside every one of them, and names in ZV_ANSWER_HEADERS the headers its answers carry after their type.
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
